# KEYLATER's resident part: INT 1Ch, which the BIOS calls on every timer
# tick (18.2 a second), counts keylater_ticks down and at zero types the
# space bar into the BIOS keyboard buffer, as the keyboard would; then on
# to the handler that was there before.
    .code16
    .text
    .globl  keylater_tick
keylater_tick:
    cmpw    $0, %cs:keylater_ticks      # typed already, or never asked for
    je      1f
    decw    %cs:keylater_ticks
    jnz     1f
    pushw   %ax
    pushw   %cx
    movb    $0x05, %ah                  # INT 16h function 05h: store a keystroke
    movw    $0x3920, %cx                # scan code 39h and character 20h: the space bar
    int     $0x16
    popw    %cx
    popw    %ax
1:  ljmpw   *%cs:keylater_old

    .data
    .globl  keylater_old, keylater_ticks
keylater_old:                           # offset, then segment
    .word   0, 0
keylater_ticks:
    .word   0

    .section .note.GNU-stack,"",@progbits
