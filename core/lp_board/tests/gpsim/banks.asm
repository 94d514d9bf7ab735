	#include <p16f1788.inc>
	radix dec
	__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF
	__CONFIG _CONFIG2, _STVREN_OFF & _LVP_OFF
	org 0
	clrf 0x70
loop	movf 0x70,w
	andlw 0x0F
	movwf BSR
	movlw 0x0D
	subwf BSR,w
	btfsc STATUS,C
	clrf BSR
	movf 0x70,w
	addwf 0x20,f
	addwf 0x6F,f
	incf 0x45,f
	movf 0x20,w
	xorwf 0x71,f
	movf 0x45,w
	addwf 0x72,f
	movlb 0
	incf 0x21,f
	movlb 12
	decf 0x21,f
	movlb 31
	movf 0x7F,w
	movlb 7
	addwf 0x50,f
	movlb 2
	movf 0x50,w
	movlb 5
	movwf 0x60
	incf 0x70,f
	goto loop
	end
