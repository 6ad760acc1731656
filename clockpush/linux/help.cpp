/*
 * Pairs the command's name with its usage lines for linux_help.
 */
#include "linux_help.h"

#include "usage.h"

const LinuxHelp linux_help = {"clockpush", usage_lines};
