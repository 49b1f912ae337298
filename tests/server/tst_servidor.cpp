// The central server driven in-process over loopback by a raw protocol client.

#include "ConjuntoDados.h"
#include "Mensagens.h"
#include "PaginaCodigo.h"
#include "ServidorDeTeste.h"
#include "TerminalTeste.h"
#include "Textos.h"

#include <QtTest>

namespace {

const QString kTerminal = QStringLiteral("4890");
const QString kChave = QStringLiteral("KTRWMZ");

// The packet of an "SC" or "SF" reply, sliced as the client slices it (packet plus one byte).
ConjuntoDados Pacote(const QByteArray &resposta)
{
    ConjuntoDados dados;
    QString erro;
    // The reply is the two-letter code, the packet, then the five-byte end mark; for a 100-byte
    // packet the reply has 107 bytes and mid(2, 101) takes the packet and the first byte of the
    // mark.
    if (!dados.carregaXml(resposta.mid(2, resposta.size() - 6), &erro))
        qWarning() << "pacote inválido:" << erro;
    // Moves to the first row, so texto() and valor() read row one.
    dados.primeiro();
    return dados;
}

// An error reply has seven bytes before its text and the five-byte end mark after it;
// "SI00000G_V_P" shows that layout with no text, so this takes bytes 7 up to the mark.
QString MensagemErro(const QByteArray &resposta) { return De8Bits(resposta.mid(7, resposta.size() - 12)); }

// Preenche pads with spaces to a width of 10; codes such as 5874/96574 already have ten
// characters, while "abc" gets spaces.
QString Codigo(QStringView codigo) { return Preenche(codigo, u" ", false, 10); }

} // namespace

class TesteServidor : public QObject
{
    Q_OBJECT

private:
    // One server serves every test function, so changes a test makes, such as confirming terminal
    // 5107, stay for the later ones.
    std::unique_ptr<ServidorDeTeste> m_servidor;

    // Opens the connection and starts the logon without waiting; each caller checks
    // esperaConectado() before sending.
    std::unique_ptr<TerminalTeste> conecta(const QString &numero = kTerminal, const QString &chave = kChave)
    {
        auto terminal = std::make_unique<TerminalTeste>(numero, chave);
        terminal->conecta(m_servidor->porta());
        return terminal;
    }

    // A reply that never comes becomes an empty array, so the prefix checks that follow fail
    // instead of dereferencing an empty optional.
    static QByteArray pede(TerminalTeste &terminal, QStringView comando, QStringView argumentos)
    {
        terminal.enviaComando(comando, argumentos);
        return terminal.esperaResposta().value_or(QByteArray());
    }

    // Client SQL travels as the argument of the RETAGUARDA command.
    static QByteArray consulta(TerminalTeste &terminal, QStringView sql) { return pede(terminal, u"RETAGUARDA", sql); }

private slots:
    // If the server is not ready, the run stops here and reports the server's own error text.
    void initTestCase()
    {
        m_servidor = std::make_unique<ServidorDeTeste>();
        QVERIFY2(m_servidor->pronto(), qPrintable(m_servidor->erro()));
    }

    void cleanupTestCase() { m_servidor.reset(); }

    // Each row is an installation code and the terminal record it must return.
    void registroDoCodigo_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("cadastro");
        QTest::addColumn<QString>("gerenciadora");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("razao");
        QTest::addColumn<QString>("cnpj");
        QTest::newRow("venda, CNPJ") << "5874/96574" << "5101" << "C" << "C" << "S" << "HWQZPT"
                                     << "Drogaria São João de Contagem Ltda." << "11222333000181";
        QTest::newRow("gerência") << "3120/44871" << "5102" << "CG" << "C" << "M" << "MZRTQB"
                                  << "Supermercado Irmãos Araújo Ltda." << "09384756000156";
        QTest::newRow("módulo") << "7713/20950" << "5103" << "R" << "C" << "S" << "PTBWXQ"
                                << "Auto Posto Estrela do Oeste Ltda." << "28475619000171";
        QTest::newRow("venda, CPF, outra gerenciadora") << "6402/81136" << "5104" << "C" << "C" << "P"
                                                        << "ZQWMTR" << "José Antônio Gonçalves" << "28471930579";
        QTest::newRow("firma") << "2291/57308" << "5105" << "F" << "F" << "S" << "TRQMZW"
                               << "Metalúrgica Conceição Ltda." << "45782136000139";
        QTest::newRow("entidade") << "8845/10427" << "5106" << "E" << "E" << "M" << "WMZBQT"
                                  << "Associação dos Servidores Públicos de Itabira" << "52039481000142";
    }

    void registroDoCodigo()
    {
        QFETCH(QString, codigo);
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        const QByteArray resposta = pede(*terminal, u"CONSTERMRM", Codigo(codigo));
        QVERIFY2(resposta.startsWith("SC") && resposta.endsWith("G_V_P"), resposta.left(40).constData());
        const ConjuntoDados registro = Pacote(resposta);
        QCOMPARE(registro.quantidadeLinhas(), 1);
        QTEST(registro.texto(u"C_TERMINAL"), "terminal");
        QTEST(registro.texto(u"TIPO"), "tipo");
        QTEST(registro.texto(u"CADASTRO"), "cadastro");
        QTEST(registro.texto(u"GERENCIADORA"), "gerenciadora");
        QTEST(registro.texto(u"CHAVE"), "chave");
        QTEST(registro.texto(u"RAZAO"), "razao");
        QTEST(registro.texto(u"CNPJ"), "cnpj");
        // A negative index means the column is absent: the installation code itself must never
        // come back to the client.
        QVERIFY(registro.indiceCampo(u"CODIGO_INSTALACAO") < 0);
    }

    // An unknown code still gets an SC reply that carries the columns but no rows; texto() on the
    // empty set gives an empty string.
    void codigoDesconhecidoTemRegistroVazio()
    {
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        const QByteArray resposta = pede(*terminal, u"CONSTERMRM", Codigo(u"9999/99999"));
        QVERIFY(resposta.startsWith("SC"));
        const ConjuntoDados registro = Pacote(resposta);
        QVERIFY(registro.indiceCampo(u"C_TERMINAL") >= 0);
        QVERIFY(registro.vazio());
        QCOMPARE(registro.texto(u"C_TERMINAL"), QString());
    }

    // Runs on terminal 4891 with its own key and sends the raw TV message; the version sits in the
    // nine bytes after the third, padded with spaces.
    void logonComVerificacaoDeVersao()
    {
        auto terminal = conecta(QStringLiteral("4891"), QStringLiteral("QXBTRA"));
        QVERIFY(terminal->esperaConectado());
        terminal->envia("TV G_V_P");
        const QByteArray versao = terminal->esperaResposta().value_or(QByteArray());
        QVERIFY(versao.startsWith("SM"));
        QCOMPARE(versao.mid(3, 9).trimmed(), "2.7");
    }

    // Each row is an opening message the server must refuse, most of them built from a valid logon
    // by this terminal.
    void logonRecusadoFechaAConexao_data()
    {
        QTest::addColumn<QByteArray>("logon");
        TerminalTeste terminal(kTerminal, kChave);
        QTest::newRow("token de outra chave") << terminal.mensagemLogon(QStringLiteral("ZZZZZZ"));
        QTest::newRow("terminal desconhecido") << TerminalTeste(QStringLiteral("777"), kChave).mensagemLogon();
        // Keeps a valid logon from its 14th byte on, behind a different 13-byte header.
        QTest::newRow("sem a identificação") << "ZUZU0011slimt" + terminal.mensagemLogon().mid(13);
        // Replaces the first 23 bytes with a header whose terminal field contains a letter.
        QTest::newRow("campo de terminal com letras") << "ZUZU0010slimt00000A4890" + terminal.mensagemLogon().mid(23);
        QTest::newRow("lixo") << QByteArray("GET / HTTP/1.0\r\n\r\n");
    }

    // Uses a bare socket, with no protocol client, so that nothing but the given bytes is ever
    // sent.
    void logonRecusadoFechaAConexao()
    {
        QFETCH(QByteArray, logon);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_servidor->porta());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(logon);
        // The server may close before waitForDisconnected is called, in which case the socket is
        // already unconnected.
        QVERIFY(socket.waitForDisconnected(10000) || socket.state() == QAbstractSocket::UnconnectedState);
        // A refusal writes nothing at all before closing.
        QCOMPARE(socket.readAll(), QByteArray());
    }

    // Each row is a query from the client programs, the rows it returns, and one column's value in
    // the first row.
    void consultaDeRetaguarda_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::newRow("links") << "SELECT prioridade,IP  from links WHERE SUSPENSO='F'  AND  NOT EXISTS (select * FROM "
                                  "links_terminal WHERE C_TERMINAL=4890)  UNION  SELECT PRIORIDADE,IP FROM links_terminal "
                                  "WHERE SUSPENSO='F' AND  C_TERMINAL=4890"
                               << 2 << "IP" << "127.0.0.1";
        QTest::newRow("usuário") << "SELECT FIRST(1) * From V_USUARIO Where TERMINAL='4890' AND LOGIN='' and SENHA='' "
                                 << 1 << "Controle" << "1";
        QTest::newRow("tipo do terminal") << "SELECT TIPO,C_CF FROM TERMINAL Where CONTROLE='4890' " << 1 << "TIPO" << "C";
        QTest::newRow("total do fechamento") << "SELECT * FROM P_FIRMA_FUNCI(10, '15', 'F') WHERE RAMO = 'T'" << 4
                                             << "NOME" << "Ana Cláudia Lopes";
        QTest::newRow("último dia") << "SELECT dia FROM p_ultimodia(2, 2024)" << 1 << "DIA" << "29";
    }

    void consultaDeRetaguarda()
    {
        QFETCH(QString, sql);
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        const QByteArray resposta = consulta(*terminal, sql);
        // On failure the server's error message becomes the test's failure text.
        QVERIFY2(resposta.startsWith("SC"), qPrintable(MensagemErro(resposta)));
        const ConjuntoDados dados = Pacote(resposta);
        QTEST(dados.quantidadeLinhas(), "linhas");
        QFETCH(QString, campo);
        QTEST(dados.texto(campo), "valor");
    }

    // Reads one sale joined to its employee and firm, plus computed columns, and checks the type
    // each column is given in the packet.
    void tiposDasColunas()
    {
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        const ConjuntoDados dados = Pacote(consulta(*terminal,
            u"SELECT V.CONTROLE, V.VALOR, V.DATA, F.NASCIMENTO, F.NOME, FI.I_LOGO, CAST(V.VALOR AS DOUBLE PRECISION) AS R, "
            u"V.PARCELA, CAST('12:34:56' AS TIME) AS HORA, TRUE AS LOGICO, CAST('linha' AS BLOB SUB_TYPE TEXT) AS MEMO, "
            u"CAST('ab' AS CHAR(5)) AS FIXO FROM VENDA V JOIN TRABALHO T ON T.CONTROLE = V.C_TRABALHO JOIN FUNCIONARIO F ON F.CONTROLE = "
            u"T.C_FUNCIONARIO JOIN FIRMA FI ON FI.CONTROLE = T.C_FIRMA WHERE V.CONTROLE = 1"));
        // Looks the column up by name and returns the type declared for it in the packet.
        const auto tipo = [&](QStringView nome) { return dados.campos().value(dados.indiceCampo(nome)).tipo; };
        QCOMPARE(tipo(u"CONTROLE"), TipoCampo::Inteiro);
        QCOMPARE(tipo(u"PARCELA"), TipoCampo::Inteiro);
        QCOMPARE(tipo(u"VALOR"), TipoCampo::Decimal);
        QCOMPARE(dados.campos().value(dados.indiceCampo(u"VALOR")).decimais, 2);
        QCOMPARE(tipo(u"DATA"), TipoCampo::DataHora);
        QCOMPARE(tipo(u"NASCIMENTO"), TipoCampo::Data);
        QCOMPARE(tipo(u"NOME"), TipoCampo::Texto);
        QCOMPARE(tipo(u"I_LOGO"), TipoCampo::Blob);
        QCOMPARE(tipo(u"R"), TipoCampo::Real);
        // A value with two decimals comes as text with a decimal comma and without its trailing
        // zero.
        QCOMPARE(dados.texto(u"VALOR"), QStringLiteral("86,9"));
        QCOMPARE(dados.valor(u"DATA").toDateTime(), QDateTime(QDate(2024, 2, 22), QTime(9, 14, 5)));
        QCOMPARE(dados.texto(u"NASCIMENTO"), QStringLiteral("12/04/1978"));
        QCOMPARE(dados.texto(u"NOME"), QStringLiteral("Maria da Conceição Ribeiro"));
        QVERIFY(dados.nulo(u"I_LOGO"));
        QCOMPARE(tipo(u"HORA"), TipoCampo::Hora);
        QCOMPARE(dados.texto(u"HORA"), QStringLiteral("12:34:56"));
        QCOMPARE(tipo(u"LOGICO"), TipoCampo::Logico);
        QVERIFY(dados.valor(u"LOGICO").toBool());
        QCOMPARE(tipo(u"MEMO"), TipoCampo::Memo);
        QCOMPARE(dados.texto(u"MEMO"), QStringLiteral("linha"));
        // CHAR comes without the spaces that pad it.
        QCOMPARE(dados.texto(u"FIXO"), QStringLiteral("ab"));
    }

    // A query with no rows gets the code and the end mark with no packet between them, unlike the
    // unknown terminal code, whose reply still carries its columns.
    void consultaSemLinhas()
    {
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        QCOMPARE(consulta(*terminal, u"SELECT * FROM TERMINAL WHERE CONTROLE = -1"), QByteArray("SCG_V_P"));
    }

    // Each row is a command, its argument, and a text that the SE message must contain, in any
    // case.
    void pedidoRecusado_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("argumentos");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("erro de SQL") << "RETAGUARDA" << "SELECT NADA FROM TABELA_QUE_NAO_EXISTE" << "TABELA_QUE_NAO_EXISTE";
        // Only SELECT is accepted, and the refusal says so.
        QTest::newRow("alteração") << "RETAGUARDA" << "UPDATE VENDA SET VALOR = 0" << "SELECT";
        // A second statement after the semicolon is refused, and the message names it.
        QTest::newRow("duas instruções") << "RETAGUARDA" << "SELECT 1 FROM RDB$DATABASE; DELETE FROM VENDA" << "DELETE";
        QTest::newRow("bloco") << "RETAGUARDA" << "EXECUTE BLOCK AS BEGIN DELETE FROM VENDA; END" << "SELECT";
        QTest::newRow("EXECUTA") << "EXECUTA" << "DELETE FROM VENDA" << "EXECUTA";
        QTest::newRow("comando de outro serviço") << "CVENDA" << "1" << "CVENDA";
        QTest::newRow("programa ausente") << "ARQUIVO" << Preenche(u"QUORVEX", u" ", false, 20) << "QUORVEX";
        QTest::newRow("caminho no nome do programa") << "ARQUIVO" << Preenche(u"../central.fdb", u" ", false, 20)
                                                    << "../central.fdb";
        QTest::newRow("terminal a confirmar inválido") << "CONFTERMRM" << Codigo(u"abc") << "abc";
        // The terminal this session logged on as cannot be confirmed as an installation.
        QTest::newRow("terminal de logon não se instala") << "CONFTERMRM" << Codigo(u"4890") << "4890";
    }

    void pedidoRecusado()
    {
        QFETCH(QString, comando);
        QFETCH(QString, argumentos);
        QFETCH(QString, mensagem);
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        const QByteArray resposta = pede(*terminal, comando, argumentos);
        QVERIFY2(resposta.startsWith("SE"), resposta.left(40).constData());
        QVERIFY2(MensagemErro(resposta).contains(mensagem, Qt::CaseInsensitive), qPrintable(MensagemErro(resposta)));
        // The session goes on, and nothing was changed.
        QVERIFY(consulta(*terminal, u"SELECT COUNT(*) FROM VENDA WHERE VALOR > 0").startsWith("SC"));
        // The count is read straight from the database by the test server, so any UPDATE or DELETE
        // that got through would change it from 36.
        QCOMPARE(m_servidor->valor(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VALOR > 0")).toInt(), 36);
    }

    // Each row is a query that reaches secret tables or system objects, and the text its refusal
    // must contain.
    void segredoForaDoAlcanceDaConsulta_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mensagem");
        const QString semPermissao = QStringLiteral("no permission");
        const QString sistema = QStringLiteral("objeto de sistema");
        QTest::newRow("chaves dos terminais") << "SELECT CHAVE, CODIGO_INSTALACAO FROM SEGREDO_TERMINAL" << semPermissao;
        QTest::newRow("senhas") << "SELECT LOGIN, SENHA FROM USUARIO" << semPermissao;
        QTest::newRow("fonte dos procedimentos") << "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES" << sistema;
        QTest::newRow("caminho do banco") << "SELECT MON$DATABASE_NAME FROM MON$DATABASE" << sistema;
        QTest::newRow("contexto do sistema") << "SELECT RDB$GET_CONTEXT('SYSTEM', 'DB_NAME') FROM RDB$DATABASE" << sistema;
        QTest::newRow("estado da conexão") << "select rdb$set_context('USER_SESSION', 'X', '1') from rdb$database" << sistema;
        QTest::newRow("usuários do servidor") << "SELECT SEC$USER_NAME FROM SEC$USERS" << sistema;
        QTest::newRow("nome entre aspas") << "SELECT * FROM \"RDB$RELATIONS\"" << sistema;
        // The q-literal holds a lone quote, so the system name after it must still be found.
        QTest::newRow("atrás de um literal q") << "SELECT q'{'}', RDB$RELATION_NAME FROM RDB$RELATIONS" << sistema;
        QTest::newRow("gerador do sistema") << "SELECT GEN_ID(RDB$BACKUP_HISTORY, 1) FROM RDB$DATABASE" << sistema;
        // Errors that show only while the rows are fetched are errors all the same.
        QTest::newRow("erro na leitura das linhas") << "SELECT CAST(NOME AS INTEGER) FROM FUNCIONARIO" << "conversion";
    }

    void segredoForaDoAlcanceDaConsulta()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mensagem);
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        const QByteArray resposta = consulta(*terminal, sql);
        QVERIFY2(resposta.startsWith("SE"), resposta.left(60).constData());
        QVERIFY2(MensagemErro(resposta).contains(mensagem, Qt::CaseInsensitive), qPrintable(MensagemErro(resposta)));
    }

    // Terminal 4891's users come back as a single row with an empty LOGIN.
    void usuariosComSenhaNaoAparecem()
    {
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        const ConjuntoDados usuarios = Pacote(consulta(*terminal, u"SELECT LOGIN, SENHA, NOME FROM V_USUARIO WHERE TERMINAL = '4891'"));
        QCOMPARE(usuarios.quantidadeLinhas(), 1);
        QCOMPARE(usuarios.texto(u"LOGIN"), QString());
        QCOMPARE(usuarios.texto(u"NOME"), QStringLiteral("Supervisão da rede"));
    }

    // Opens its own read-only connection to the server's database file, bypassing the protocol and
    // its checks on the text.
    void usuarioDeConsultaSoLe()
    {
        // The barrier beneath the text checks: client SQL runs as a user without write rights.
        const Banco banco(ConfiguracaoBanco{m_servidor->arquivoBanco(), QStringLiteral("SYSDBA"), {}, {}});
        ConexaoBanco conexao(banco, Acesso::SomenteLeitura);
        Firebird::Status status;
        Firebird::Instrucao *contagem = conexao.executa(QStringLiteral("SELECT COUNT(*) FROM VENDA"), {}, &status);
        QVERIFY2(contagem && contagem->proxima(&status), qPrintable(status.texto()));
        QVERIFY(contagem->valor(0, &status).toInt() > 0);
        contagem->fechaCursor();
        // Even in a write transaction of its own.
        QVERIFY(!conexao.anexo().executa(QStringLiteral("UPDATE VENDA SET VALOR = 0"), &status));
        QVERIFY2(status.texto().contains(u"no permission"), qPrintable(status.texto()));
    }

    void programaDoProduto_data()
    {
        QTest::addColumn<QString>("produto");
        // Each product name must map to a program that ARQUIVO can send.
        for (const char *produto : {"VENDA", "GERENCIA", "RETAG", "FIRMA", "ENTIDADE", "SINDICATO"})
            QTest::newRow(produto) << QString::fromLatin1(produto);
    }

    void programaDoProduto()
    {
        QFETCH(QString, produto);
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        // The program name is padded with spaces to 20 characters.
        const QByteArray resposta = pede(*terminal, u"ARQUIVO", Preenche(produto, u" ", false, 20));
        QVERIFY2(resposta.startsWith("SC"), qPrintable(MensagemErro(resposta)));
        const ConjuntoDados arquivo = Pacote(resposta);
        QCOMPARE(arquivo.campos().value(0).tipo, TipoCampo::Blob);
        // The Blob column holds exactly the content the test server stored for that program.
        QCOMPARE(arquivo.blob(u"ARQUIVO"), ServidorDeTeste::conteudoPrograma(produto));
    }

    // Confirms terminal 5107 once, sees INSTALADO set to T in the database, then sees a second
    // confirmation refused.
    void confirmacaoValeUmaVez()
    {
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        QCOMPARE(pede(*terminal, u"CONFTERMRM", Codigo(u"5107")), QByteArray("SI00000G_V_P"));
        QCOMPARE(m_servidor->valor(QStringLiteral("SELECT INSTALADO FROM TERMINAL WHERE CONTROLE = 5107")).toString().trimmed(),
                 QStringLiteral("T"));
        const QByteArray segunda = pede(*terminal, u"CONFTERMRM", Codigo(u"5107"));
        QVERIFY(segunda.startsWith("SE"));
        QVERIFY(MensagemErro(segunda).contains(u"5107"));
        // A spent code no longer validates.
        QVERIFY(Pacote(pede(*terminal, u"CONSTERMRM", Codigo(u"4517/63092"))).vazio());
    }

    // On one session: TV gives the version, TF gives the update program as a Blob, and TF naming
    // another terminal is refused.
    void versaoEAtualizacao()
    {
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        terminal->envia(Para8Bits(MensagemTV(kTerminal)));
        QCOMPARE(terminal->esperaResposta().value_or(QByteArray()).mid(3, 9).trimmed(), QByteArray("2.7"));
        terminal->envia(Para8Bits(MensagemTF(kTerminal)));
        const QByteArray atualizacao = terminal->esperaResposta().value_or(QByteArray());
        QVERIFY(atualizacao.startsWith("SF"));
        QCOMPARE(Pacote(atualizacao).blob(u"Arquivo"), ServidorDeTeste::conteudoPrograma(QStringLiteral("ATUALIZACAO")));
        terminal->envia(Para8Bits(MensagemTF(QStringLiteral("5101"))));
        QVERIFY(terminal->esperaResposta().value_or(QByteArray()).startsWith("SE"));
    }

    void quadrosJuntosOuPartidos()
    {
        auto terminal = conecta();
        QVERIFY(terminal->esperaConectado());
        const auto quadro = [&](QStringView codigo) {
            // Builds a whole frame for a CONSTERMRM request without sending it, so the test can
            // write frames together or byte by byte.
            return terminal->quadro(Para8Bits(MensagemComando(kTerminal, QStringLiteral("CONSTERMRM") + Codigo(codigo))));
        };
        // Two requests in one write, then one request in single bytes.
        terminal->socket().write(quadro(u"5874/96574") + quadro(u"3120/44871"));
        QCOMPARE(Pacote(terminal->esperaResposta().value_or(QByteArray())).texto(u"C_TERMINAL"), QStringLiteral("5101"));
        QCOMPARE(Pacote(terminal->esperaResposta().value_or(QByteArray())).texto(u"C_TERMINAL"), QStringLiteral("5102"));
        const QByteArray partido = quadro(u"7713/20950");
        // Each byte is written and flushed on its own, so the server sees the frame in many
        // pieces.
        for (char byte : partido) {
            terminal->socket().write(&byte, 1);
            terminal->socket().flush();
        }
        QCOMPARE(Pacote(terminal->esperaResposta().value_or(QByteArray())).texto(u"C_TERMINAL"), QStringLiteral("5103"));
        // A request sent while the one before still runs waits in the socket, and is read and
        // answered once that one is.
        terminal->enviaComando(u"RETAGUARDA", u"SELECT COUNT(*) AS N FROM VENDA A, VENDA B, VENDA C, VENDA D");
        terminal->socket().flush();
        // Gives the slow four-way cross join time to start before the next frame arrives.
        QTest::qWait(100);
        terminal->socket().write(quadro(u"6402/81136"));
        // The replies keep the order of the requests: the slow count first, then the terminal
        // record.
        QCOMPARE(Pacote(terminal->esperaResposta().value_or(QByteArray())).texto(u"N"), QStringLiteral("1679616"));
        QCOMPARE(Pacote(terminal->esperaResposta().value_or(QByteArray())).texto(u"C_TERMINAL"), QStringLiteral("5104"));
        // The end mark inside a text does not end its frame where no next frame follows.
        terminal->enviaComando(u"RETAGUARDA", u"SELECT FIRST 1 'a G_V_P b' AS T FROM BANCO");
        // The end mark inside the string literal does not cut the frame short.
        QCOMPARE(Pacote(terminal->esperaResposta().value_or(QByteArray())).texto(u"T"), QStringLiteral("a G_V_P b"));
    }

    // Each row picks one way to break a session, by the case number used in the switch.
    void entradaRuimDerrubaSoASessao_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("lixo depois do logon") << 0;
        QTest::newRow("quadro grande demais") << 1;
        QTest::newRow("desconexão no meio do quadro") << 2;
        QTest::newRow("desconexão no meio do logon") << 3;
    }

    // One session is broken while a neighbour stays logged on; afterwards the neighbour must still
    // be answered and a new terminal must still log on.
    void entradaRuimDerrubaSoASessao()
    {
        QFETCH(int, caso);
        auto vizinho = conecta();
        QVERIFY(vizinho->esperaConectado());
        auto ruim = conecta();
        QVERIFY(ruim->esperaConectado());
        // Only case 2 uses this frame, sending half of it.
        const QByteArray quadro = ruim->quadro(Para8Bits(MensagemComando(kTerminal, QStringLiteral("SELECT 1 FROM RDB$DATABASE"))));
        switch (caso) {
        case 0:
            // 4000 bytes with no frame end, so no reply can come yet.
            ruim->socket().write(QByteArray(4000, '\x7f'));
            QVERIFY(ruim->esperaResposta(500) == std::nullopt); // waits for the frame to end
            // 300 KiB more with no end; the server drops this session only.
            ruim->socket().write(QByteArray(300 * 1024, '7'));
            QVERIFY(ruim->esperaDesconexao());
            break;
        case 1:
            // A single 307200-byte run with no end mark, sent right after logon, must also close
            // the session.
            ruim->socket().write(QByteArray(300 * 1024, 'A'));
            QVERIFY(ruim->esperaDesconexao());
            break;
        case 2:
            ruim->socket().write(quadro.first(quadro.size() / 2));
            ruim->socket().flush();
            ruim->socket().abort();
            break;
        case 3: {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_servidor->porta());
            QVERIFY(socket.waitForConnected(5000));
            // Sends only the first 30 bytes of a logon on a bare socket, then aborts.
            socket.write(TerminalTeste(kTerminal, kChave).mensagemLogon().first(30));
            socket.waitForBytesWritten(1000);
            socket.abort();
            break;
        }
        }
        QVERIFY(Pacote(pede(*vizinho, u"CONSTERMRM", Codigo(u"5874/96574"))).texto(u"C_TERMINAL") == u"5101");
        auto novo = conecta();
        QVERIFY(novo->esperaConectado());
    }

    // Opens 50 sessions at once, cycling through the six codes, and checks that each gets its own
    // answer.
    void cinquentaSessoesAoMesmoTempo()
    {
        struct Caso { QString codigo; QString terminal; };
        const QList<Caso> casos{{"5874/96574", "5101"}, {"3120/44871", "5102"}, {"7713/20950", "5103"},
                                {"6402/81136", "5104"}, {"2291/57308", "5105"}, {"8845/10427", "5106"}};
        std::vector<std::unique_ptr<TerminalTeste>> terminais;
        QList<QString> esperados;
        for (int i = 0; i < 50; ++i) {
            // i % 6 walks the six cases, so each code is asked by eight or nine sessions.
            const Caso &caso = casos[i % casos.size()];
            terminais.push_back(conecta());
            esperados << caso.terminal;
            TerminalTeste *terminal = terminais.back().get();
            // Each request goes out as soon as its own logon finishes, so requests from many
            // sessions overlap at the server.
            connect(terminal, &TerminalTeste::logonConcluido, terminal, [terminal, codigo = caso.codigo] {
                terminal->enviaComando(u"CONSTERMRM", Codigo(codigo));
            });
        }
        for (int i = 0; i < 50; ++i) {
            const std::optional<QByteArray> resposta = terminais[i]->esperaResposta(60000);
            QVERIFY2(resposta, qPrintable(QStringLiteral("sessão %1 sem resposta").arg(i)));
            QCOMPARE(Pacote(*resposta).texto(u"C_TERMINAL"), esperados[i]);
            // Exactly one reply per session: no reply went to the wrong socket or came twice.
            QCOMPARE(terminais[i]->respostas().size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TesteServidor)
#include "tst_servidor.moc"
