	#include <p16f1788.inc>
	radix dec
	__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF
	__CONFIG _CONFIG2, _STVREN_OFF & _LVP_OFF
	org 0
	movlw 0xD1
	movwf OPTION_REG
	movlw 0x40
	movwf FSR0L
	clrf FSR0H
loop	movf TMR0,w
	movwi FSR0++
	movf FSR0L,w
	andlw 0x1F
	iorlw 0x40
	movwf FSR0L
	movf 0x30,w
	addwf TMR0,w
	movwf 0x30
	movf INTCON,w
	andlw 0x04
	addwf 0x31,f
	bcf INTCON,TMR0IF
	decfsz 0x32,f
	goto loop
	movlw 0xD0
	movwf OPTION_REG
	goto loop
	end
