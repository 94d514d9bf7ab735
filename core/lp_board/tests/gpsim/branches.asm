	#include <p16f1788.inc>
	radix dec
	__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF
	__CONFIG _CONFIG2, _STVREN_OFF & _LVP_OFF
	org 0
	goto main
	org 0x10
main	movlp high(far)
	call far
	movlp 0
	movf 0x40,w
	andlw 3
	call jumps
	addwf 0x43,f
	movf 0x40,w
	andlw 3
	call pcltab
	addwf 0x44,f
	movf 0x40,w
	andlw 3
	addlw low(tab2)
	movlp high(tab2)
	callw
	addwf 0x45,f
	movlp 0
	bra next
	incf 0x46,f
next	incf 0x40,f
	btfss 0x40,2
	bra main
	movlw low(main)
	movwf 0x47
	movlp high(main)
	movf 0x47,w
	movwf PCL
	nop
jumps	brw
	retlw 1
	retlw 2
	retlw 3
	retlw 4
pcltab	addwf PCL,f
	retlw 0x10
	retlw 0x20
	retlw 0x30
	retlw 0x40
	org 0x900
far	incf 0x41,f
	movf 0x41,w
	call far2
	return
far2	addwf 0x42,f
	movlw 0x33
	return
	org 0x1A00
tab2	retlw 5
	retlw 6
	retlw 7
	retlw 8
	end
