#pragma once
// Socket errors as the workstation's numeric codes (the familiar WinSock numbers that users and
// support staff quote: 10061 refused, 10060 timed out, 11001 host not found, ...).

#include <QAbstractSocket>

int CodigoErroSocket(QAbstractSocket::SocketError erro);

// Whether the system's last socket error (errno, or WSAGetLastError on Windows), read while the
// socket reports an error, is a reset of the connection by the peer.
bool UltimoErroFoiReinicio();
