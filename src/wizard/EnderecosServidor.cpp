/*
 * Builds the known server addresses from environment overrides with compiled-in fallbacks, and
 * lists them together with fixed DNS hosts.
 */
#include "EnderecosServidor.h"

namespace {

// An unset variable and one set to empty text both give the default.
QString doAmbiente(const char *variavel, const char *padrao)
{
    const QString valor = qEnvironmentVariable(variavel);
    return valor.isEmpty() ? QString::fromLatin1(padrao) : valor;
}

} // namespace

EnderecosServidor EnderecosServidor::doAmbiente()
{
    return {::doAmbiente("ASSISTENTE_SERVIDOR", "central.orbita.example"),
            ::doAmbiente("ASSISTENTE_SERVIDOR_PORTA80", "web.orbita.example"),
            ::doAmbiente("ASSISTENTE_LINK1", "203.0.113.27"),
            ::doAmbiente("ASSISTENTE_LINK2", "198.51.100.27")};
}

QStringList EnderecosServidor::listaHosts() const
{
    return {servidor,
            QStringLiteral("dns1.orbita.example"),
            QStringLiteral("dns2.orbita.example"),
            servidorPorta80,
            link1,
            link2,
            QStringLiteral("orbita.dinamico.example")};
}
