#pragma once
// The card-integration module's configuration text: one "KEY=value=KEY" line per setting, each
// ending in CR LF, in a fixed order; and the rule that takes a value back out of such a text.

#include <QString>

// The module's settings as the file writes them (truth values as "True"/"False").
struct ConfiguracaoModulo
{
    QString PASTAPDV, PASTARET, SENHA, FILTRO, IP, PORTA, PROXY, PROXYP, X25IP, X25PORTA, USUARIO, PASS;
    QString PROXYC, CAPROXY, COMERCIO, TERMINAL, CHAVE, LAYOUT, CEXECUTAWINDOWS, CSUBPASTAS, PORTALOCAL,
        SOCKLAYOUT, CX25, CRBP, TMSMSG, RLOG;
};

// The 26 lines. The order matters to the reader: a key contained in another key's name (IP in
// X25IP, PORTA in PORTALOCAL, PROXY in CAPROXY, LAYOUT in SOCKLAYOUT) is written first.
QString TextoConfiguracaoModulo(const ConfiguracaoModulo &configuracao);

// The value of `chave`: what lies between the first "KEY=" and the first "=KEY" of the whole text.
// Empty when either marker is missing or the end marker comes first.
QString ValorConfiguracao(QStringView texto, QStringView chave);
