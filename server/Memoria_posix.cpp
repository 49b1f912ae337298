#include "Memoria.h"

#include <malloc.h>

namespace {
constexpr int kBlocoGrande = 256 * 1024;
} // namespace

void AlocaBlocosGrandesDoSistema()
{
    // A fixed threshold: glibc otherwise raises it after each large block freed, up to 32 MiB,
    // and keeps the blocks below it.
    mallopt(M_MMAP_THRESHOLD, kBlocoGrande);
}

void DevolveMemoriaLivre() { malloc_trim(0); }
