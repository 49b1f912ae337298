#pragma once
// Socket errors as the workstation's numeric codes (the familiar WinSock numbers that users and
// support staff quote: 10061 refused, 10060 timed out, 11001 host not found, ...).

#include <QAbstractSocket>

int CodigoErroSocket(QAbstractSocket::SocketError erro);
