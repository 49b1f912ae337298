/*
 * Writes the module's settings as one KEY=value=KEY line each, closed by CR LF, and reads a value
 * back by finding the first "KEY=" and the first "=KEY" anywhere in the text. The two functions
 * share only that line format. Reading depends on the writing order, so that a key found inside a
 * longer key's name has its own line met first.
 */
#include "ConfiguracaoModulo.h"

#include <utility>

QString TextoConfiguracaoModulo(const ConfiguracaoModulo &c)
{
    // The pairs bind references to the struct's strings, and the array order is the file's line
    // order.
    const std::pair<const char *, const QString &> linhas[] = {
        {"PASTAPDV", c.PASTAPDV},     {"PASTARET", c.PASTARET},
        {"SENHA", c.SENHA},           {"FILTRO", c.FILTRO},
        {"IP", c.IP},                 {"PORTA", c.PORTA},
        {"PROXY", c.PROXY},           {"PROXYP", c.PROXYP},
        {"X25IP", c.X25IP},           {"X25PORTA", c.X25PORTA},
        {"USUARIO", c.USUARIO},       {"PASS", c.PASS},
        {"PROXYC", c.PROXYC},         {"CAPROXY", c.CAPROXY},
        {"COMERCIO", c.COMERCIO},     {"TERMINAL", c.TERMINAL},
        {"CHAVE", c.CHAVE},           {"LAYOUT", c.LAYOUT},
        {"CEXECUTAWINDOWS", c.CEXECUTAWINDOWS}, {"CSUBPASTAS", c.CSUBPASTAS},
        {"PORTALOCAL", c.PORTALOCAL}, {"SOCKLAYOUT", c.SOCKLAYOUT},
        {"CX25", c.CX25},             {"CRBP", c.CRBP},
        {"TMSMSG", c.TMSMSG},         {"RLOG", c.RLOG},
    };
    QString texto;
    for (const auto &[nome, valor] : linhas) {
        const QString chave = QString::fromLatin1(nome);
        texto += chave + u'=' + valor + u'=' + chave + QStringLiteral("\r\n");
    }
    return texto;
}

QString ValorConfiguracao(QStringView texto, QStringView chave)
{
    const QString inicio = chave.toString() + u'=';
    const QString fim = u'=' + chave.toString();
    const qsizetype posInicio = texto.indexOf(inicio);
    const qsizetype posFim = texto.indexOf(fim);
    if (posInicio < 0 || posFim < 0)
        return {};
    // Example: with the text "IP=1.2=IP" and the key IP, posInicio is 0, de is 3 and posFim is 6,
    // which yields "1.2".
    const qsizetype de = posInicio + inicio.size();
    // Both searches start at the text's beginning, so the end marker found may lie before the
    // value's start. A negative length is rejected here.
    if (posFim < de)
        return {};
    return texto.mid(de, posFim - de).toString();
}
