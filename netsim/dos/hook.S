# The resident entries of NETSIM.COM: INT 21h for the services the simulated
# workstation answers, INT 2Fh for the install check, and the calls that the
# C++ side makes past them.
#
# netsim_resident (resident.cpp) starts with the old INT 21h vector and the
# old INT 2Fh vector, offset then segment: everything not answered here
# jumps on through them.

    .code16

    .set    multiplex_id, 0xD8          # INT 2Fh AH; AL = 00h is the install check
    .set    hook_stack_size, 1536

    .bss
    .balign 4
hook_stack:
    .skip   hook_stack_size
hook_stack_top:
    .globl  caller_esp, caller_ss
caller_esp:
    .long   0
caller_ss:
    .word   0
hook_busy:                              # a request is being answered
    .byte   0

    .text

# INT 21h, for the functions in netsim_function_map: hook_answer runs on the
# resident's own stack with DS = ES = CS; what it answers goes back by IRET,
# the rest on to the old vector with every register as the caller left it.
    .globl  netsim_int21
netsim_int21:
    pushw   %bx                         # is AH in the workstation's map (answer.cpp)?
    movzbw  %ah, %bx
    btw     %bx, %cs:netsim_function_map
    popw    %bx                         # POP leaves the flags: CF is the bit
    jc      1f
0:  ljmpw   *%cs:netsim_resident

1:  cmpb    $0, %cs:hook_busy           # one stack: a nested request goes on to DOS
    jne     0b
    movb    $1, %cs:hook_busy
    movw    %ax, %cs:hook_request
    movw    %bx, %cs:hook_request+2
    movw    %cx, %cs:hook_request+4
    movw    %dx, %cs:hook_request+6
    movw    %si, %cs:hook_request+8
    movw    %di, %cs:hook_request+10
    movw    %ds, %cs:hook_request+12
    movw    %es, %cs:hook_request+14
    movw    %ss, %cs:caller_ss
    movl    %esp, %cs:caller_esp
    pushw   %cs                         # SS = CS without touching a register;
    popw    %ss                         # INT cleared IF, and POP SS holds off
    movl    $hook_stack_top, %esp       # interrupts for this one too
    pushal
    pushw   %fs
    pushw   %gs
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    cld
    sti
    calll   hook_answer
    cli
    testb   %al, %al                    # POP and POPAD leave the flags
    popw    %gs
    popw    %fs
    popal
    jz      2f

    movw    %cs:hook_reply, %ax
    movw    %cs:hook_reply+2, %bx
    movw    %cs:hook_reply+4, %cx
    movw    %cs:hook_reply+6, %dx
    movw    %cs:hook_reply+8, %si
    movw    %cs:hook_reply+10, %di
    movw    %cs:hook_reply+14, %es
    movw    %cs:hook_request+12, %ds
    movw    %cs:caller_ss, %ss
    movl    %cs:caller_esp, %esp
    pushw   %bp
    movw    %sp, %bp                    # BP+2: IP, CS, FLAGS of the INT
    andb    $0xFE, 6(%bp)
    testb   $1, %cs:hook_reply+12
    jz      3f
    orb     $1, 6(%bp)
3:  popw    %bp
    movb    $0, %cs:hook_busy
    iret

2:  movw    %cs:hook_request+12, %ds
    movw    %cs:hook_request+14, %es
    movw    %cs:caller_ss, %ss
    movl    %cs:caller_esp, %esp
    movb    $0, %cs:hook_busy
    jmp     0b

# INT 2Fh: the install check answers AL = FFh and ES:DI at netsim_resident.
    .globl  netsim_int2f
netsim_int2f:
    cmpb    $multiplex_id, %ah
    jne     1f
    testb   %al, %al
    jne     1f
    movb    $0xFF, %al
    pushw   %cs
    popw    %es
    movw    $netsim_resident, %di
    iret
1:  ljmpw   *%cs:netsim_resident+4

# uint32_t find_resident(): the install check, made by a NETSIM that is not
# (yet) resident.
    .globl  find_resident
find_resident:
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushl   %ebp
    pushw   %ds
    pushw   %es
    movw    $(multiplex_id << 8), %ax
    xorw    %di, %di
    int     $0x2F
    cmpb    $0xFF, %al
    jne     1f
    movw    %es, %ax
    shll    $16, %eax
    movw    %di, %ax
    jmp     2f
1:  xorl    %eax, %eax
2:  popw    %es
    popw    %ds
    popl    %ebp
    popl    %edi
    popl    %esi
    popl    %ebx
    retl

# void call_old_dos(uint16_t ax, ClockRegs& regs): INT 21h as it was before
# the hook (PUSHF and a far call stand in for the INT), for the date and
# time services; answers AX, CX and DX.
    .globl  call_old_dos
call_old_dos:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    movw    8(%ebp), %ax
    pushl   %ebp
    pushfw
    cli                                 # as INT leaves it
    lcallw  *%cs:netsim_resident
    popl    %ebp
    popw    %es
    popw    %ds
    movl    12(%ebp), %ebx
    movw    %ax, 0(%bx)
    movw    %cx, 2(%bx)
    movw    %dx, 4(%bx)
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

# void far_copy(to_segment, to_offset, from_segment, from_offset, count)
    .globl  far_copy
far_copy:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    movw    8(%ebp), %es
    movw    12(%ebp), %di
    movw    20(%ebp), %si
    movw    24(%ebp), %cx
    movw    16(%ebp), %ds
    cld
    rep movsb
    popw    %es
    popw    %ds
    popl    %edi
    popl    %esi
    popl    %ebp
    retl

    .section .note.GNU-stack,"",@progbits
