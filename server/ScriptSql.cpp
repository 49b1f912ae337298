/*
 * Splits a script in one pass over its characters, tracking three things: whether it is inside
 * single quotes, the current terminator, and the text gathered since the last one. A "SET TERM"
 * statement that a terminator ends changes the terminator instead of being returned.
 */
#include "ScriptSql.h"

#include <QRegularExpression>

namespace {

// "SET TERM x" (the statement without its terminator): the new terminator, or empty.
QString NovoTerminador(const QString &instrucao)
{
    // Anchored, so only a whole statement matches: "SET TERM ^" gives "^", while "SET TERMINAL x"
    // gives nothing.
    static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = setTerm.match(instrucao);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QStringList InstrucoesDoScript(QStringView script)
{
    QStringList instrucoes;
    QString terminador = QStringLiteral(";");
    QString atual;
    bool entreAspas = false;
    qsizetype i = 0;
    while (i < script.size()) {
        const QChar c = script[i];
        if (entreAspas) {
            atual += c;
            // An escaped quote ('') closes and at once reopens the quoted state, so "'it''s'"
            // stays one literal.
            entreAspas = c != u'\'';
            ++i;
        } else if (c == u'\'') {
            atual += c;
            entreAspas = true;
            ++i;
        } else if (script.mid(i).startsWith(u"--")) {
            while (i < script.size() && script[i] != u'\n')
                ++i;
        } else if (script.mid(i).startsWith(terminador)) {
            i += terminador.size();
            const QString instrucao = atual.trimmed();
            atual.clear();
            if (instrucao.isEmpty())
                continue;
            // With "SET TERM ^ ;", the ";" ends "SET TERM ^" and "^" becomes the terminator; a
            // later "SET TERM ; ^" restores ";".
            if (const QString novo = NovoTerminador(instrucao); !novo.isEmpty())
                terminador = novo;
            else
                instrucoes << instrucao;
        } else {
            atual += c;
            ++i;
        }
    }
    // Text after the last terminator is still a statement.
    if (const QString resto = atual.trimmed(); !resto.isEmpty())
        instrucoes << resto;
    return instrucoes;
}
