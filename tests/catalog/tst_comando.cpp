// Drives the real assistente-mensagem program: what it prints and the exit status it returns.

#include "ExecucaoPrograma.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the program at the build-supplied path ASSISTENTE_MENSAGEM with these arguments. The tests
// read its exit status, standard output and standard error from the result.
Execucao executa(const QStringList &argumentos)
{
    return executaPrograma(QStringLiteral(ASSISTENTE_MENSAGEM), argumentos);
}

} // namespace

class TesteComando : public QObject
{
    Q_OBJECT

private slots:
    // A catalogued negative code prints every field of its entry. The carriage return inside
    // MensagemUsuario appears as a backslash followed by r, and each entry ends with a blank line.
    void imprimeAEntradaEmUtf8ComRetornosVisiveis()
    {
        const Execucao execucao = executa({QStringLiteral("-178")});
        QCOMPARE(execucao.status, 0);
        QCOMPARE(execucao.saida,
                 u"Codigo: -178\n"
                 "Programa: PrNDF\n"
                 "Descricao: -178 O servidor terminou a conexao ou conexão foi interrompida\n"
                 "Solucao: \n"
                 "MensagemUsuario: O O servidor terminou a conexao ou conexão foi interrompida.\\rEntre em contato "
                 "com o Administrador do sistema e infome o código -178\n"
                 "Fonte: TDComunicador.Solicita\n"
                 "\n"_s);
        QVERIFY(execucao.erros.isEmpty());
    }

    // Codes are printed in argument order. The known code 16 still prints in full, while 181 and
    // 5000 print sem mensagem, and any code without an entry makes the status 3.
    void codigoSemMensagemDaStatus3()
    {
        const Execucao execucao = executa({QStringLiteral("16"), QStringLiteral("181"), QStringLiteral("5000")});
        QCOMPARE(execucao.status, 3);
        QCOMPARE(execucao.saida,
                 u"Codigo: 16\n"
                 "Programa: PrBD_ZUZU\n"
                 "Descricao: 016 Erro inesperado no servidor\n"
                 "Solucao: Informe o erro ao Desenvolvimento\n"
                 "MensagemUsuario: Informe o erro 16 ao responsavel pela implantação do sistema\n"
                 "Fonte: \n"
                 "\n"
                 "Codigo: 181\n"
                 "sem mensagem\n"
                 "\n"
                 "Codigo: 5000\n"
                 "sem mensagem\n"
                 "\n"_s);
    }

    void usoErrado_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("sem código") << QStringList{};
        QTest::newRow("texto") << QStringList{QStringLiteral("abc")};
        QTest::newRow("um código não numérico entre outros")
            << QStringList{QStringLiteral("12"), QStringLiteral("12a"), QStringLiteral("-5")};
    }

    // No argument, or a non-numeric one even among valid codes, gives status 1 and the usage line
    // on standard error. Nothing at all is printed for the valid codes 12 and -5.
    void usoErrado()
    {
        QFETCH(QStringList, argumentos);
        const Execucao execucao = executa(argumentos);
        QCOMPARE(execucao.status, 1);
        QVERIFY(execucao.saida.isEmpty());
        QVERIFY(execucao.erros.startsWith(u"uso: assistente-mensagem CODIGO"));
    }
};

QTEST_GUILESS_MAIN(TesteComando)
#include "tst_comando.moc"
