// assistente-mensagem CODIGO...: prints the catalog entry of each code for support staff.
// Exit status 0 when every code has an entry, 3 when some code has none, 1 on a usage error.

#include "Ficha.h"
#include "Mensagens.h"

#include <QCoreApplication>
#include <QList>
#include <QTextStream>

#include <cstdio>

namespace {
constexpr int kSaidaUso = 1;
constexpr int kSaidaSemMensagem = 3;

// The codes of the command line; none when one argument is not a whole number.
QList<qint64> codigosDosArgumentos(const QStringList &argumentos)
{
    QList<qint64> codigos;
    for (const QString &argumento : argumentos) {
        bool ok = false;
        const qint64 codigo = argumento.toLongLong(&ok);
        if (!ok)
            return {};
        codigos.append(codigo);
    }
    return codigos;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    const QList<qint64> codigos = codigosDosArgumentos(aplicacao.arguments().mid(1));
    if (codigos.isEmpty()) {
        std::fputs("uso: assistente-mensagem CODIGO...\n", stderr);
        return kSaidaUso;
    }

    QTextStream saida(stdout);
    saida.setEncoding(QStringConverter::Utf8);
    bool faltouMensagem = false;
    for (qint64 codigo : codigos) {
        saida << FichaDoCodigo(codigo) << '\n';
        faltouMensagem = faltouMensagem || !TemMensagem(codigo);
    }
    return faltouMensagem ? kSaidaSemMensagem : 0;
}
