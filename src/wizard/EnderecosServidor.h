#pragma once
// The central server's known addresses: compiled-in defaults that environment variables can
// override (demo, tests).
//
//   ASSISTENTE_SERVIDOR         default server host
//   ASSISTENTE_SERVIDOR_PORTA80 the server host reached on port 80
//   ASSISTENTE_LINK1            alternate address 1
//   ASSISTENTE_LINK2            alternate address 2

#include <QString>
#include <QStringList>

struct EnderecosServidor
{
    QString servidor;
    QString servidorPorta80;
    QString link1;
    QString link2;

    // The defaults, each replaced by its environment variable when that is set and not empty.
    static EnderecosServidor doAmbiente();

    // The host list of the module page: the default server host first, then the DNS hosts,
    // the port-80 host, the two alternate addresses and the dynamic-DNS host.
    QStringList listaHosts() const;
};

inline const QString PortaPadraoServidor = QStringLiteral("21027");
