	#include <p16f1788.inc>
	radix dec
	__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF
	__CONFIG _CONFIG2, _STVREN_OFF & _LVP_OFF
	org 0
	clrf 0x70
loop	movlw 12
	movwf 0x71
	call down
	incf 0x70,f
	movlw low(leaf)
	movlp high(leaf)
	callw
	movlp 0
	goto loop
down	incf 0x72,f
	decfsz 0x71,f
	call down
	movf 0x71,w
	addwf 0x73,f
	incf 0x71,f
	return
leaf	movf 0x70,w
	addwf 0x74,f
	retlw 9
	end
