#include "PrioridadeThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int kNiceBaixo = 19;
} // namespace

long IdDaThread() { return long(::syscall(SYS_gettid)); }

void PrioridadeBaixa(long thread, bool baixa)
{
    ::setpriority(PRIO_PROCESS, id_t(thread), baixa ? kNiceBaixo : 0);
}
