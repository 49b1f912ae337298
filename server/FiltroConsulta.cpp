/*
 * Scans a SQL text once, left to right, skipping string literals, q-quoted literals and comments,
 * and checks each identifier, quoted or not, against the system prefixes. Unquoted names are
 * upper-cased before the check; quoted names are checked exactly as written. The first system name
 * found is returned.
 */
#include "FiltroConsulta.h"

#include <QString>

namespace {

// Identifiers start with a letter, and letters, digits, `_` and `$` continue them.
bool InicioIdentificador(QChar c) { return c.isLetter(); }
bool ParteIdentificador(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

bool EhDeSistema(const QString &nome)
{
    static const QString kPrefixos[] = {QStringLiteral("RDB$"), QStringLiteral("MON$"), QStringLiteral("SEC$")};
    // Only the exact name is allowed; a longer name such as `RDB$DATABASEX` is still refused
    // through its prefix.
    if (nome == u"RDB$DATABASE")
        return false;
    for (const QString &prefixo : kPrefixos) {
        if (nome.startsWith(prefixo))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> NomeDeSistema(QStringView sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') { // string literal; '' is a quote inside it
            for (++i; i < n; ++i) {
                if (sql[i] != u'\'')
                    continue;
                if (i + 1 < n && sql[i + 1] == u'\'') {
                    ++i;
                    continue;
                }
                break;
            }
            // Steps past the closing quote; an unclosed literal takes the rest of the text.
            ++i;
        } else if ((c == u'q' || c == u'Q') && i + 2 < n && sql[i + 1] == u'\'' && !(i > 0 && ParteIdentificador(sql[i - 1]))) {
            // q'{...}': the literal ends at the closing delimiter followed by a quote.
            const QChar abre = sql[i + 2];
            // Bracket-like delimiters close with their partner and any other character closes
            // itself; example: in `q'{a'b}'` the literal ends at `}'`.
            const QChar fecha = abre == u'(' ? u')' : abre == u'{' ? u'}' : abre == u'[' ? u']' : abre == u'<' ? u'>' : abre;
            const qsizetype fim = sql.indexOf(QString(fecha) + u'\'', i + 3);
            i = fim < 0 ? n : fim + 2;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline itself is then read as an ordinary character.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype fim = sql.indexOf(u"*/", i + 2);
            // An unclosed block comment takes the rest of the text.
            i = fim < 0 ? n : fim + 2;
        } else if (c == u'"') { // quoted identifier, exact case; "" is a quote inside it
            QString nome;
            for (++i; i < n; ++i) {
                if (sql[i] == u'"') {
                    if (i + 1 < n && sql[i + 1] == u'"') {
                        nome += u'"';
                        ++i;
                        continue;
                    }
                    break;
                }
                nome += sql[i];
            }
            ++i;
            // Example: `"RDB$RELATIONS"` is refused, while `"rdb$relations"` does not match any
            // prefix.
            if (EhDeSistema(nome))
                return nome;
        } else if (InicioIdentificador(c)) {
            const qsizetype inicio = i;
            while (i < n && ParteIdentificador(sql[i]))
                ++i;
            // Example: `rdb$get_context` becomes `RDB$GET_CONTEXT` and matches the `RDB$` prefix.
            const QString nome = sql.sliced(inicio, i - inicio).toString().toUpper();
            if (EhDeSistema(nome))
                return nome;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}
