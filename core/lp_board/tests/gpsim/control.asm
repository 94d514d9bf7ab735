	#include <p16f1788.inc>
	radix dec
	__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF
	__CONFIG _CONFIG2, _STVREN_OFF & _LVP_OFF
	org 0
	nop
	clrwdt
	movlw 0
	movwf FSR0H
	movwf FSR1H
	movwf FSR0L
	movwf FSR1L
	movwf PCLATH
	movwf BSR
	incf 0x20,f
	movlw 6
	subwf 0x20,w
	btfsc STATUS,C
	goto done
	movf 0x20,w
	addwf 0x21,f
	movlw 0xF5
	option
	movlw 0x3C
	dw 0x0060
	dw 0x0061
	clrf 0x7F
	movlw 1
	addlw 0
	movlw 0
	reset
done	movlw 200
	movwf 0x22
wait	clrwdt
	nop
	decfsz 0x22,f
	goto wait
	incf 0x23,f
	btfss 0x23,4
	goto done
	sleep
	nop
	goto done
	end
