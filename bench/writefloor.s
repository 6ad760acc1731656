# WRITEFLR.COM ("write floor", in DOS's eight letters): the floor for
# LOGSIFT.COM's time in the benchmark on a log where its writes cost more
# than its reads. It reads SYS$LOG.ERR in the current directory to its end
# in 512-byte blocks, as LOGSIFT.COM reads it, then writes the bytes of
# OUT.REF (what LOGSIFT.COM prints for that log) to standard output one
# byte per request, as LOGSIFT.COM writes them, and does nothing else.
# Exit code 0, or 1 when a request fails or writes no byte.
#
#   as --32 -I bench -o writefloor.o writefloor.s
#   ld -m elf_i386 -Ttext=0x100 --oformat binary -o WRITEFLR.COM writefloor.o
        .code16
        .text
        .globl _start
_start:
        .include "read_log.inc"

        movw    $0x3d00, %ax            # the output to write, read a block at a time
        movw    $output, %dx
        int     $0x21
        jc      failed
        movw    %ax, %bp                # its handle, kept across the writes
read_output:
        movb    $0x3f, %ah
        movw    %bp, %bx
        movw    $512, %cx
        movw    $block, %dx
        int     $0x21
        jc      failed
        testw   %ax, %ax
        jz      done
        movw    %ax, %di                # bytes of the block left to write
        movw    $block, %si
write_byte:
        movb    $0x40, %ah              # 40h: write CX bytes from DS:DX to handle BX
        movw    $1, %bx                 # standard output
        movw    $1, %cx
        movw    %si, %dx
        int     $0x21
        jc      failed
        cmpw    $1, %ax                 # no byte written: the disk is full
        jne     failed
        incw    %si
        decw    %di
        jnz     write_byte
        jmp     read_output
done:
        movb    $0x3e, %ah
        movw    %bp, %bx
        int     $0x21
        jc      failed
        .include "run_end.inc"

log_name: .asciz "SYS$LOG.ERR"
output: .asciz  "OUT.REF"

# The block lies past the end of the image: DOS gives a .COM program the
# whole of its 64 KiB segment, and the file stays some hundred bytes.
block   = .
