	#include <p16f1788.inc>
	radix dec
	__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF
	__CONFIG _CONFIG2, _STVREN_OFF & _LVP_OFF
	org 0
	goto start
	org 4
	incf 0x70,f
	movlb 3
	movlw 0x55
	movwf FSR0L
	movwf FSR1H
	movlp 5
	addwf 0x71,f
	bcf INTCON,TMR0IF
	retfie
start	movlw 0x20
	movwf INTCON
loop	movlb 1
	movf 0x72,w
	movwf FSR0L
	movlw 0x12
	movwf FSR1H
	movlp 2
	movlw 0x0F
	bsf INTCON,TMR0IF
	bsf INTCON,GIE
	addwf 0x73,f
	movf FSR0L,w
	addwf 0x74,f
	movf BSR,w
	addwf 0x75,f
	movf PCLATH,w
	addwf 0x76,f
	movf FSR1H,w
	xorwf 0x77,f
	incf 0x72,f
	movlp 0
	goto loop
	end
