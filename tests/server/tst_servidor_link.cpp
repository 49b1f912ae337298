// The central server driven by the real server link: a TT with a recording window logs on to an
// in-process server with a temporary database and makes the wizard's requests through it.

#include "LinkDeTeste.h"
#include "ServidorDeTeste.h"

#include <QFile>
#include <QtTest>

namespace {

// The text conecta() returns when the logon completes.
const QString kConectado = QStringLiteral("CONECTADO");
const QString kErroProcessamento = QStringLiteral("Houve um erro no processamento");

// Builds the box the link is expected to show for a server error: the text, the "Orbita" title and
// the error icon, so QCOMPARE can match whole lists.
Aviso ErroDoServidor(const QString &texto) { return {texto, QStringLiteral("Orbita"), IconeAviso::Erro}; }

} // namespace

class TesteServidorLink : public QObject
{
    Q_OBJECT

private:
    // One server and its temporary database serve every test in order, so state is shared between
    // them. For example, code 4517/63092 is spent once confirmacaoValeUmaVez has run.
    std::unique_ptr<ServidorDeTeste> m_servidor;

    // The wizard's own terminal, logged on; null when the logon failed.
    std::unique_ptr<LinkDeTeste> assistente()
    {
        // Terminal 4890 with its key, the same identity logonDoAssistente checks directly.
        auto link = std::make_unique<LinkDeTeste>(m_servidor->porta(), QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        const QString resultado = link->conecta();
        if (resultado == kConectado)
            return link;
        // The failed logon text is logged, so a null result still shows why.
        qWarning() << "logon:" << resultado;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        m_servidor = std::make_unique<ServidorDeTeste>();
        QVERIFY2(m_servidor->pronto(), qPrintable(m_servidor->erro()));
    }

    void cleanupTestCase() { m_servidor.reset(); }

    void logonDoAssistente()
    {
        LinkDeTeste link(m_servidor->porta(), QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        QCOMPARE(link.conecta(), kConectado);
        QVERIFY(link.tt.sessao.SessaoAutenticada);
        // The session key produced by the logon must be 8 characters long.
        QCOMPARE(link.tt.sessao.ChaveSessao.size(), 8);
        QCOMPARE(link.janela.status[4], QStringLiteral("ON-Line"));
        // The window's connected hook is called exactly once per successful logon.
        QCOMPARE(link.janela.conectouChamadas, 1);
        QVERIFY(link.janela.avisos.isEmpty());
        // "SL" ends the logon: no version check, no completion queries.
        QVERIFY(!QFile::exists(link.tt.caminhoPrograma(QStringLiteral("links.cds"))));
        QVERIFY(!link.tt.TUsuario.ativo());
    }

    void logonComVerificacaoDeVersaoCompletaOsDados()
    {
        // Terminal 4891 is answered "SU": the link asks the version ("TV"), gets "SM" 2.7 and runs
        // the completion queries through the server before it welcomes.
        LinkDeTeste link(m_servidor->porta(), QStringLiteral("4891"), QStringLiteral("QXBTRA"));
        QCOMPARE(link.conecta(), kConectado);
        QVERIFY(link.tt.sessao.SessaoAutenticada);
        QVERIFY(!link.tt.sessao.Transmitindo);
        // The user's name is shown on the window's status fields.
        QCOMPARE(link.janela.status[2], QStringLiteral("SUPERVISÃO DA REDE"));
        QCOMPARE(link.janela.status[3], QStringLiteral("Bem vindo a rede!SUPERVISÃO DA REDE"));
        QVERIFY(link.janela.avisos.isEmpty());

        // The terminal's own link list replaces the general one.
        QCOMPARE(link.tt.TIp.links(), (QList<Link>{{1, QStringLiteral("127.0.0.1")}}));
        // The link stores the list it received in links.cds, byte for byte the same as its
        // in-memory dataset.
        QFile links(link.tt.caminhoPrograma(QStringLiteral("links.cds")));
        QVERIFY(links.open(QIODevice::ReadOnly));
        QCOMPARE(links.readAll(), link.tt.TIp.comoConjuntoDados().binario());

        QCOMPARE(link.tt.TUsuario.texto(u"Controle"), QStringLiteral("2"));
        QCOMPARE(link.tt.TUsuario.texto(u"Nome"), QStringLiteral("Supervisão da rede"));
        // A terminal of type "C" needs none of the company, merchant or reference tables.
        for (const ConjuntoDados *dados : {&link.tt.TFirma, &link.tt.TCredenciado, &link.tt.TBanco,
                                           &link.tt.TProcessamento, &link.tt.TContratacao})
            QVERIFY(!dados->ativo());
    }

    void chaveErradaNaoAbreSessao()
    {
        LinkDeTeste link(m_servidor->porta(), QStringLiteral("4890"), QStringLiteral("ZZZZZZ"));
        // Limits the connect timer to 2 seconds.
        link.tt.TConectar.setInterval(2000); // bounds the wait should the server keep the socket open
        const QString resultado = link.conecta();
        QVERIFY2(resultado.startsWith(u"ERRO NA CONEXÃO:"), qPrintable(resultado));
        QVERIFY(!link.tt.sessao.SessaoAutenticada);
        QVERIFY(link.tt.sessao.ChaveSessao.isEmpty());
        // A refused key never reaches the window's connected hook, and the status stays OFF-Line.
        QCOMPARE(link.janela.conectouChamadas, 0);
        QCOMPARE(link.janela.status[4], QStringLiteral("OFF-Line"));
    }

    void registroDoCodigo_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("cadastro");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("gerenciadora");
        QTest::addColumn<QString>("fantasia");
        QTest::newRow("venda") << "5874/96574" << "5101" << "C" << "C" << "S" << "Farmácia São João";
        QTest::newRow("gerência") << "3120/44871" << "5102" << "C" << "CG" << "M" << "Supermercado Araújo";
        QTest::newRow("módulo") << "7713/20950" << "5103" << "C" << "R" << "S" << "Posto Estrela";
        QTest::newRow("venda, outra gerenciadora") << "6402/81136" << "5104" << "C" << "C" << "P" << "Papelaria do Zé";
        QTest::newRow("firma") << "2291/57308" << "5105" << "F" << "F" << "S" << "Metalúrgica Conceição";
        QTest::newRow("entidade") << "8845/10427" << "5106" << "E" << "E" << "M" << "ASPI";
        // Unknown codes, and codes without the "/" part, still get "OK" with an active dataset
        // whose fields are all empty.
        QTest::newRow("código desconhecido") << "9999/99999" << "" << "" << "" << "" << "";
        QTest::newRow("código curto") << "5874" << "" << "" << "" << "" << "";
    }

    void registroDoCodigo()
    {
        QFETCH(QString, codigo);
        const auto link = assistente();
        QVERIFY(link);
        QCOMPARE(link->pede(PedidoCodigo(codigo)), QStringLiteral("OK"));
        const ConjuntoDados &registro = link->tt.Consulta;
        QVERIFY(registro.ativo());
        QVERIFY(registro.indiceCampo(u"C_TERMINAL") >= 0);
        // QTEST compares each field with the data column of the same name.
        QTEST(registro.texto(u"C_TERMINAL"), "terminal");
        QTEST(registro.texto(u"CADASTRO"), "cadastro");
        QTEST(registro.texto(u"TIPO"), "tipo");
        QTEST(registro.texto(u"GERENCIADORA"), "gerenciadora");
        QTEST(registro.texto(u"FANTASIA"), "fantasia");
        QVERIFY(link->janela.avisos.isEmpty());
    }

    void programaDoProduto_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<QList<Aviso>>("avisos");
        QTest::newRow("venda") << "VENDA" << "OK" << QList<Aviso>{};
        QTest::newRow("sindicato") << "SINDICATO" << "OK" << QList<Aviso>{};
        // A product with no program file gets the processing-error text and exactly one server
        // error box.
        QTest::newRow("ausente") << "QUORVEX" << kErroProcessamento
                                 << QList<Aviso>{ErroDoServidor(QStringLiteral("Programa não disponível: QUORVEX"))};
    }

    void programaDoProduto()
    {
        QFETCH(QString, produto);
        QFETCH(QList<Aviso>, avisos);
        const auto link = assistente();
        QVERIFY(link);
        QTEST(link->pede(PedidoPrograma(produto)), "resultado");
        QCOMPARE(link->janela.avisos, avisos);
        // Each error box comes with one call of the window's message hook, so the count matches
        // the number of expected boxes.
        QCOMPARE(link->janela.recebeMensagemChamadas, int(avisos.size()));
        if (avisos.isEmpty())
            QCOMPARE(link->tt.Consulta.blob(u"ARQUIVO"), ServidorDeTeste::conteudoPrograma(produto));
        else
            QVERIFY(!link->tt.Consulta.ativo());
    }

    void confirmacaoValeUmaVez()
    {
        // Validate, install, confirm: the wizard's order; the code is spent afterwards.
        const auto link = assistente();
        QVERIFY(link);
        QCOMPARE(link->pede(PedidoCodigo(u"4517/63092")), QStringLiteral("OK"));
        const QString terminal = link->tt.Consulta.texto(u"C_TERMINAL");
        QCOMPARE(terminal, QStringLiteral("5107"));

        QCOMPARE(link->pede(PedidoConfirmacao(terminal)), QStringLiteral("OK"));
        QVERIFY(link->janela.avisos.isEmpty());
        // The confirmation is checked in the database itself: INSTALADO becomes "T", with padding
        // trimmed.
        QCOMPARE(m_servidor->valor(QStringLiteral("SELECT INSTALADO FROM TERMINAL WHERE CONTROLE = 5107")).toString().trimmed(),
                 QStringLiteral("T"));

        // The same confirmation again is refused, with one error box naming terminal 5107 and one
        // message-hook call.
        QCOMPARE(link->pede(PedidoConfirmacao(terminal)), kErroProcessamento);
        QCOMPARE(link->janela.avisos,
                 QList<Aviso>{ErroDoServidor(QStringLiteral("Terminal 5107 já instalado ou inexistente"))});
        QCOMPARE(link->janela.recebeMensagemChamadas, 1);

        QCOMPARE(link->pede(PedidoCodigo(u"4517/63092")), QStringLiteral("OK"));
        // After confirmation the code still gets "OK" but no longer finds a terminal, so the field
        // is empty.
        QCOMPARE(link->tt.Consulta.texto(u"C_TERMINAL"), QString());
    }

    void consultaDeRetaguarda_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("resultado");
        // The dataset's row count is compared with this column, with -1 meaning it is closed.
        QTest::addColumn<int>("linhas"); // -1: no rows loaded (the dataset is closed)
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("aviso"); // parts of the error box's text; empty: no box
        QTest::addColumn<int>("bipes");
        // An SQL request that ends without rows is retried; with one attempt it gives up with the
        // empty text (the link is still logged on, so nothing reconnects).
        QTest::newRow("com linhas") << "SELECT NOME FROM BANCO WHERE EXCLUIDO = 'F' AND CONTROLE > 100 ORDER BY CONTROLE"
                                    << "OK" << 3 << "Caixa Econômica Federal" << QStringList{} << 0;
        // A query with no rows gives the empty text and a closed dataset, with no error box and no
        // beep.
        QTest::newRow("sem linhas") << "SELECT NOME FROM BANCO WHERE CONTROLE = -1" << "" << -1 << "" << QStringList{} << 0;
        QTest::newRow("erro do banco") << "SELECT NADA FROM TABELA_QUE_NAO_EXISTE" << "" << -1 << ""
                                       << QStringList{"Table unknown", "TABELA_QUE_NAO_EXISTE"} << 0;
        // Statements other than SELECT are refused by the server before they reach the database.
        QTest::newRow("não é SELECT") << "SET GENERATOR GEN_VENDA TO 0" << "" << -1 << ""
                                      << QStringList{"Somente consultas SELECT são aceitas"} << 0;
        // A second statement after the semicolon is rejected, and the error text names DELETE.
        QTest::newRow("duas instruções") << "SELECT 1 FROM RDB$DATABASE; DELETE FROM VENDA" << "" << -1 << ""
                                         << QStringList{"DELETE"} << 0;
        // Not an upper-case S: sent as EXECUTA, which the server refuses; no retry, a beep.
        QTest::newRow("EXECUTA") << "delete from venda" << kErroProcessamento << -1 << ""
                                 << QStringList{"Comando não permitido: EXECUTA"} << 1;
    }

    void consultaDeRetaguarda()
    {
        QFETCH(QString, pedido);
        QFETCH(int, linhas);
        QFETCH(QStringList, aviso);
        const auto link = assistente();
        QVERIFY(link);
        QTEST(link->pede(pedido), "resultado");
        const ConjuntoDados &consulta = link->tt.Consulta;
        // A closed dataset is mapped to -1, so one comparison covers both the row count and the
        // "nothing loaded" case.
        QCOMPARE(consulta.ativo() ? consulta.quantidadeLinhas() : -1, linhas);
        QTEST(consulta.texto(u"NOME"), "nome");
        QTEST(link->janela.recebeMensagemChamadas, "bipes");
        if (aviso.isEmpty()) {
            QVERIFY(link->janela.avisos.isEmpty());
        } else {
            QCOMPARE(link->janela.avisos.size(), 1);
            QCOMPARE(link->janela.avisos[0].titulo, QStringLiteral("Orbita"));
            for (const QString &parte : aviso)
                QVERIFY2(link->janela.avisos[0].texto.contains(parte), qPrintable(link->janela.avisos[0].texto));
        }
        // Every row, including refused and failed ones, must leave the link logged on.
        QVERIFY(link->tt.sessao.SessaoAutenticada);
        // VENDA must still hold 36 rows after each row, so neither the DELETE attempts nor any
        // other row changed the shared database.
        QCOMPARE(m_servidor->valor(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toInt(), 36);
    }

    void versaoMaisNovaAtualizaQuemVerifica()
    {
        // A second server on the same database and programs, announcing a newer version.
        const Banco banco(ConfiguracaoBanco{m_servidor->arquivoBanco(), QStringLiteral("SYSDBA"), {}, {}});
        ConfiguracaoServidor configuracao;
        configuracao.atendimento.versao = QStringLiteral("2.8");
        configuracao.comandos.programas = m_servidor->pastaProgramas();
        // A second in-process server on the same database file and program folder, differing only
        // in the version it announces. Port 0 lets it listen on any free port.
        Servidor novo(banco, configuracao);
        QVERIFY2(novo.escuta(QHostAddress::LocalHost, 0), qPrintable(novo.erro()));

        LinkDeTeste supervisao(novo.porta(), QStringLiteral("4891"), QStringLiteral("QXBTRA"));
        // Terminal 4891 gets its version check answered with the newer version, so conecta()
        // returns ATUALIZANDO instead of CONECTADO.
        QCOMPARE(supervisao.conecta(), QStringLiteral("ATUALIZANDO"));
        // The update program arrives after Conectar has returned.
        QFile programa(supervisao.tt.caminhoPrograma(QStringLiteral("tolmo.exe")));
        // The download finishes asynchronously, so QTRY_COMPARE polls until the window has been
        // asked to close exactly once.
        QTRY_COMPARE(supervisao.janela.encerramentos, 1);
        // The window must have been asked to run exactly the downloaded file, tolmo.exe in the
        // program folder.
        QCOMPARE(supervisao.janela.executados, QStringList{programa.fileName()});
        QVERIFY(programa.open(QIODevice::ReadOnly));
        QCOMPARE(programa.readAll(), ServidorDeTeste::conteudoPrograma(QStringLiteral("ATUALIZACAO")));

        // A terminal without the version check logs on as before.
        LinkDeTeste assistente(novo.porta(), QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        // Terminal 4890 skips the version check, so the newer server still logs it on normally and
        // runs nothing.
        QCOMPARE(assistente.conecta(), kConectado);
        QVERIFY(assistente.janela.executados.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TesteServidorLink)
#include "tst_servidor_link.moc"
