; Firmware of the Vantrel+ sample calculator, a small number-entry machine of
; the Classic family written for the emulator (it is not HP firmware).
;
; It shows a number and changes it as keys are pressed: the digit keys enter
; up to ten digits, CHS changes the sign and CLR starts again from 0.
;
; The display is the Classic LED display, scanned from digit 13 down to 0:
; register A holds the digits (digit 13 is the sign, 9 meaning minus) and
; register B each position's mask (0 shown, 2 shown with a decimal point
; after it, 9 blank). Register P points at the position the next digit goes
; to. The calculator definition gives every key a hardware code that is the
; address of its handler ("keys -> rom address" jumps there); the handlers'
; labels are named in native/sample/sample_layout.py.

        .org 0
start:  clear registers         ; A to M = 0
        clear status
        display toggle          ; the display is off after a reset
clear:  0 -> a[w]               ; the number 0, sign plus
        0 -> c[w]
        0 - c - 1 -> c[w]       ; C = 99999999999999: every position blank
        13 -> p
        load constant 0         ; the sign position is shown (blank or minus)
        load constant 2         ; digit 12 shows "0."
        b exchange c[w]         ; C is the new mask in B
        12 -> p                 ; the first digit goes to position 12

; Wait until every key is up, then for the next key. The processor sets s0
; before each instruction while a key is down.
up:     0 -> s0
        if s0 = 0
        if no carry go to down
        go to up
down:   0 -> s0
        if s0 = 0
        if no carry go to down
        keys -> rom address     ; to the key's handler

; A digit key has put its digit into C at position p (load constant moves p
; one down).
digit:  p + 1 -> p
        if p # 2                ; p = 2: ten digits are in, no room left
        if no carry go to store
        go to up
store:  c -> a[p]               ; the digit into the number
        load constant 2
        p + 1 -> p
        b exchange c[p]         ; the point follows the newest digit
        p + 1 -> p
        0 -> b[p]               ; and leaves the digit before it
        p - 1 -> p
        p - 1 -> p              ; the next digit's position
        go to up

; CHS: the sign digit flips between 0 (plus) and 9 (minus).
chs:    a exchange c[w]
        0 - c - 1 -> c[s]
        a exchange c[w]
        go to up

; The key handlers.
        .org 0100
key_0:  load constant 0
        go to digit
key_1:  load constant 1
        go to digit
key_2:  load constant 2
        go to digit
key_3:  load constant 3
        go to digit
key_4:  load constant 4
        go to digit
key_5:  load constant 5
        go to digit
key_6:  load constant 6
        go to digit
key_7:  load constant 7
        go to digit
key_8:  load constant 8
        go to digit
key_9:  load constant 9
        go to digit
key_chs: go to chs
key_clr: go to clear
