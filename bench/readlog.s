# READLOG.COM: the floor for LOGSIFT.COM's time in the benchmark. It opens
# SYS$LOG.ERR in the current directory and reads it to its end in 512-byte
# blocks, as LOGSIFT.COM reads it, and does nothing else with the bytes.
# Exit code 0, or 1 when a request fails.
#
#   as --32 -I bench -o readlog.o readlog.s
#   ld -m elf_i386 -Ttext=0x100 --oformat binary -o READLOG.COM readlog.o
        .code16
        .text
        .globl _start
_start:
        .include "read_log.inc"
        .include "run_end.inc"

log_name: .asciz "SYS$LOG.ERR"

# The block lies past the end of the image: DOS gives a .COM program the
# whole of its 64 KiB segment, and the file stays a few dozen bytes.
block   = .
