/*
 * Windows variant: reads WSAGetLastError and treats reset and aborted connections alike.
 */
#include "ErrosSocket.h"

#include <winsock2.h>

bool UltimoErroFoiReinicio()
{
    const int erro = WSAGetLastError();
    return erro == WSAECONNRESET || erro == WSAECONNABORTED;
}
