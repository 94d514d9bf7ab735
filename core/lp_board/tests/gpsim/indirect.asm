	#include <p16f1788.inc>
	radix dec
	__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF
	__CONFIG _CONFIG2, _STVREN_OFF & _LVP_OFF
	org 0
	movlw 0x20
	movwf FSR0L
	movlw 0x20
	movwf FSR0H
	clrf FSR1H
	movlw 0xA0
	movwf FSR1L
loop	movf 0x70,w
	movwi FSR0++
	moviw FSR1++
	addwf 0x71,f
	movwi ++FSR1
	moviw --FSR0
	movwi FSR0--
	addfsr FSR0,5
	addfsr FSR1,-3
	moviw 3[FSR0]
	addwf 0x72,f
	movwi -2[FSR1]
	movf 0x71,w
	movwf INDF0
	incf INDF1,f
	moviw ++FSR0
	movwi --FSR1
	moviw FSR1--
	xorwf 0x73,f
	movf FSR0L,w
	andlw 0x7F
	movwf FSR0L
	movlw 0x20
	movwf FSR0H
	movf FSR1L,w
	andlw 0x3F
	iorlw 0xA0
	movwf FSR1L
	clrf FSR1H
	movlw high(table) | 0x80
	movwf FSR1H
	movf 0x70,w
	andlw 7
	addlw low(table)
	movwf FSR1L
	moviw FSR1++
	addwf 0x74,f
	moviw 1[FSR1]
	xorwf 0x75,f
	clrf FSR1H
	movlw 0xA4
	movwf FSR1L
	movlw 0x21
	movwf FSR1H
	moviw 0[FSR1]
	addwf 0x76,f
	movwi 31[FSR1]
	clrf FSR1H
	movlw 0xA0
	movwf FSR1L
	incf 0x70,f
	goto loop
table	dw 0x3F12, 0x2345, 0x0177, 0x1A5E, 0x3C01, 0x00FE, 0x2B2B, 0x1199, 0x3A5A, 0x0042
	end
