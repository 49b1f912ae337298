/*
 * Reports whether errno shows a connection reset by the peer or a broken pipe.
 */
#include "ErrosSocket.h"

#include <cerrno>

bool UltimoErroFoiReinicio()
{
    return errno == ECONNRESET || errno == EPIPE;
}
