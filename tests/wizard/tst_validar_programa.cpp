// The assistente-validar program against a scripted loopback server: its output, messages and
// exit status.

#include "ExecucaoPrograma.h"
#include "Registros.h"

#include <QTcpServer>
#include <QTest>

namespace {

// Runs the program under test through executaPrograma, with the executable path taken from the
// ASSISTENTE_VALIDAR macro.
Execucao executa(const QStringList &argumentos)
{
    return executaPrograma(QStringLiteral(ASSISTENTE_VALIDAR), argumentos);
}

// Appends the loopback host and the scripted server's port, so each run talks only to the
// ParScriptado built for that test.
QStringList comPorta(const ParScriptado &par, QStringList argumentos)
{
    return argumentos << QStringLiteral("--host") << QStringLiteral("127.0.0.1") << QStringLiteral("--porta")
                      << QString::number(par.porta());
}

} // namespace

class TstValidarPrograma : public QObject
{
    Q_OBJECT
private slots:
    void registroMostrado_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::newRow("credenciado") << respostaRegistro(registroCredenciado(QStringLiteral("R")))
                                     << "C_TERMINAL=123\nCADASTRO=C\nTIPO=R\nGERENCIADORA=S\n"
                                     << "D_CONTA=0\nPAGINA=PCredenciado\nNomeMarca=VELTRA\n";
        QTest::newRow("firma") << respostaRegistro(registroFirma(QStringLiteral("SM")))
                               << "C_TERMINAL=456\nCADASTRO=SM\n"
                               << "D_PAGAMENTO=5\nPAGINA=PFirma\nNomeMarca=\n";
    }
    // Checks that stdout starts and ends with the expected lines and has a RAZAO line in between,
    // that stderr stays empty, and that the server received the request built from the given code.
    void registroMostrado()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        ParScriptado par;
        par.quandoComecar(tc("CONSTERMRM"), resposta);
        // The exit status must be 0 even though the two rows carry records of different CADASTRO
        // kinds.
        const Execucao e = executa(comPorta(par, {QStringLiteral("--codigo"), QStringLiteral("5874/96574")}));
        QCOMPARE(e.status, 0);
        QVERIFY2(e.saida.startsWith(inicio), qPrintable(e.saida));
        QVERIFY2(e.saida.endsWith(fim), qPrintable(e.saida));
        QVERIFY(e.saida.contains(QStringLiteral("\nRAZAO=")));
        QVERIFY(e.erros.isEmpty());
        QVERIFY(par.mensagens.contains(pedidoDoCodigo(QStringLiteral("5874/96574"))));
    }

    // Exit statuses follow the kind of failure: 1 for bad arguments, 2 when the connection fails
    // and 3 when validation is rejected. The caso column selects how the server or the record is
    // altered.
    void falhas_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("caso");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("erro");
        const QStringList codigo{QStringLiteral("--codigo"), QStringLiteral("1/2")};
        QTest::newRow("sem código") << QStringList{} << 0 << 1 << "--codigo";
        QTest::newRow("opção desconhecida") << (codigo + QStringList{QStringLiteral("--xyz")}) << 0 << 1 << "xyz";
        QTest::newRow("código vazio") << QStringList{QStringLiteral("--codigo"), QString()} << 0 << 1
                                      << "Digite o código para prosseguir com a instalação\n";
        QTest::newRow("conexão recusada") << codigo << 1 << 2 << "Assitente: ERRO NA CONEXÃO:";
        QTest::newRow("código inválido") << codigo << 2 << 3 << "O código é inválido verifique se digitou corretamente\n";
        QTest::newRow("consulta falha") << codigo << 3 << 3 << "Assitente: Houve um erro na validação\n";
        // An empty expected message makes the contains check below always pass, so this row relies
        // on the extra isEmpty check in falhas.
        QTest::newRow("CADASTRO desconhecido") << codigo << 4 << 3 << "";
    }
    void falhas()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, caso);
        QFETCH(int, status);
        QFETCH(QString, erro);
        ParScriptado par;
        CamposRegistro registro = registroCredenciado(QStringLiteral("C"));
        // Clearing the value of the first record field is what should produce the invalid-code
        // message.
        if (caso == 2)
            registro[0].second.clear();
        if (caso == 4)
            registro[1].second = QStringLiteral("X");
        // For caso 3 the server replies with fixed bytes instead of a record, which the program
        // must report as a failed validation.
        par.quandoComecar(tc("CONSTERMRM"), caso == 3 ? QByteArray("SE00099Tabela inexistenteG_V_P") : respostaRegistro(registro));
        // The port is read into the arguments before the server stops listening, so the program
        // still targets a port that now refuses the connection.
        argumentos = comPorta(par, argumentos);
        if (caso == 1)
            par.paraDeOuvir();
        const Execucao e = executa(argumentos);
        QCOMPARE(e.status, status);
        QVERIFY(e.saida.isEmpty());
        QVERIFY2(e.erros.contains(erro), qPrintable(e.erros));
        // For the unknown CADASTRO row, the program must exit with status 3 while writing nothing
        // to stderr.
        if (caso == 4)
            QVERIFY2(e.erros.isEmpty(), qPrintable(e.erros));
    }

    // The help output must name every option, including the proxy ones, and exit with status 0.
    void ajuda()
    {
        const Execucao e = executa({QStringLiteral("--help")});
        QCOMPARE(e.status, 0);
        for (const char *opcao : {"--codigo", "--host", "--porta", "--proxy", "--porta-proxy", "--usuario-proxy",
                                  "--senha-proxy", "--autenticar-proxy"})
            QVERIFY2(e.saida.contains(QLatin1String(opcao)), opcao);
    }
};

// Runs the tests under a non-GUI application object, because only the network and child processes
// are exercised.
QTEST_GUILESS_MAIN(TstValidarPrograma)
#include "tst_validar_programa.moc"
