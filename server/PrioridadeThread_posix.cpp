#include "PrioridadeThread.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

long IdDaThread() { return long(::syscall(SYS_gettid)); }

void PrioridadeBaixa(long thread, bool baixa)
{
    // SCHED_IDLE rather than a high nice value: a thread woken for a short step takes the CPU from
    // an idle-class thread at once, where a merely low-weight one may keep it for the rest of its
    // slice, a millisecond or more, at every wake-up of every short step.
    const sched_param parametros{};
    ::sched_setscheduler(pid_t(thread), baixa ? SCHED_IDLE : SCHED_OTHER, &parametros);
}
