	#include <p16f1788.inc>
	radix dec
	__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF
	__CONFIG _CONFIG2, _STVREN_OFF & _LVP_OFF
	org 0
	movlw 0x37
	movwf PR2
	movlw 0x0D
	movwf T2CON
	movlw 0x11
	movwf T1CON
	movlw 0x40
	movwf FSR0L
	clrf FSR0H
loop	movf TMR1L,w
	movwi FSR0++
	movf TMR1H,w
	movwi FSR0++
	movf 0x31,w
	movwi FSR0++
	movlw 0x03
	andwf PIR1,w
	movwi FSR0++
	movf FSR0L,w
	andlw 0x1F
	iorlw 0x40
	movwf FSR0L
	bcf PIR1,TMR1IF
	bcf PIR1,TMR2IF
	decfsz 0x30,f
	goto loop
	incf 0x31,f
	goto loop
	end
