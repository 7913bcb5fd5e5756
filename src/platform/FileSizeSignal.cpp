/*
 * Sets SIGXFSZ to be ignored for the whole process, with no flags.
 */
#include "FileSizeSignal.h"

#include <csignal>

namespace qm {

void ignoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace qm
