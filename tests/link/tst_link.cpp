// The server link against a scripted loopback peer: logon, completion, requests, fail-over,
// timers, reassembly of replies in any chunking, bad replies and the software update.

#include "Ligacao.h"

#include "Cifra.h"
#include "Mensagens.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The peer answers the logon with SU, the version query with SM, and the completion's queries.
void roteiroDeConclusao(ParScriptado &par, const QByteArray &tipo, const QByteArray &controle = "7")
{
    // The SU reply's text becomes the terminal name that the completion test reads back from
    // sessao.NomeTerminal and, on success, from status[2].
    par.respostaAoTT = respostaSU(QStringLiteral("Farmácia Boa Saúde"));
    // 2.7 is the same version the TT message carries, so the logon ends as CONECTADO; the update
    // test scripts 2.8 instead and gets ATUALIZANDO.
    par.quandoComecar("TV", respostaSM("2.7"));
    // The rows go out with priority 2 before priority 1, and the completion test expects them back
    // as {1, 2}, so this order checks that the link list is sorted by priority and not kept in
    // reply order.
    par.quandoComecar(tc("RETAGUARDASELECT prioridade,IP"),
                      respostaSC({inteiro("PRIORIDADE"), texto("IP", 50)}, {{2, "10.0.0.2"}, {1, "10.0.0.1"}}));
    // This CONTROLE of 7 is what the completion test later finds in TUsuario under "controle".
    par.quandoComecar(tc("RETAGUARDASELECT FIRST(1) * From V_USUARIO"), respostaSC({inteiro("CONTROLE")}, {{7}}));
    // The TIPO in this row decides which extra queries the completion sends, as listed per row in
    // conclusaoDoLogonPorTipo_data.
    par.quandoComecar(tc("RETAGUARDASELECT TIPO,C_CF"), respostaSC({texto("TIPO"), texto("C_CF")}, {{tipo, "1"}}));
    // The general pattern is a beginning of the three above it, so it is registered last. Its
    // CONTROLE comes from the caller, and the row with an empty one expects the logon to fail.
    par.quandoComecar(tc("RETAGUARDASELECT"), respostaSC({texto("CONTROLE")}, {{controle}}));
}

// The beginnings of the SQL texts the peer received, as long as the expected beginnings.
QStringList consultasRecebidas(const ParScriptado &par, const QStringList &inicios)
{
    // Only RETAGUARDA messages count. Any other message the peer got, such as the logon or TV, is
    // skipped and does not shift the index into inicios.
    QStringList consultas;
    for (const QByteArray &m : par.mensagens) {
        if (m.startsWith(tc("RETAGUARDA"))) {
            // The SQL text starts after the first 23 bytes of the message.
            const QString sql = QString::fromLatin1(m.mid(23));
            // Each query is cut to the length of the expected beginning at its position. For
            // example, "SELECT prioridade,IP  from lin" is 30 characters, so the first query is
            // cut to 30. Queries past the end of the list stay whole, so an extra query makes the
            // comparison fail.
            consultas << sql.left(consultas.size() < inicios.size() ? inicios[consultas.size()].size() : sql.size());
        }
    }
    return consultas;
}

// "5874/96574" is already 10 characters, so rightJustified adds no padding. The peer sees it
// followed by a space and the trailer, as pedidoDevolveORegistro checks.
const QByteArray kPedidoCodigo = "CONSTERMRM" + QByteArray("5874/96574").rightJustified(10, ' ');
// This is a one-row reply used as the answer to the CONSTERMRM request. Its length also sets the
// byte count in the progress text.
const QByteArray kRegistro = respostaSC({texto("C_TERMINAL"), texto("CADASTRO")}, {{"123", "Padaria São João"}});

} // namespace

// Every test builds its own Ligacao: tt is the link under test, par is the scripted peer it talks
// to, and janela records the status lines, notices and calls the link makes.
class TesteLink : public QObject
{
    Q_OBJECT
private slots:
    void conectarChecaOsParametros_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("resultado");
        // A host made of blanks and one made of a control character are both refused as undefined.
        QTest::newRow("host branco") << "Cn_IP" << " \t" << "HOST NÃO DEFINIDO";
        QTest::newRow("host de controle") << "Cn_IP" << "\x01" << "HOST NÃO DEFINIDO";
        // A port of 0 and a port with no digits give the same refusal.
        QTest::newRow("porta zero") << "Cn_F_PORTA" << "0" << "PORTA NÃO DEFINIDA";
        QTest::newRow("porta sem digitos") << "Cn_F_PORTA" << "abc" << "PORTA NÃO DEFINIDA";
        QTest::newRow("terminal branco") << "Cn_TERMINAL" << " " << "TERMINAL NÃO DEFINIDO";
        QTest::newRow("chave vazia") << "Cn_CHAVE" << "" << "CHAVE NÃO DEFINIDA";
        // A proxy host with no proxy port is refused. logonAteConectado clears the port along with
        // a blank host and connects directly.
        QTest::newRow("proxy sem porta") << "Cn_IP_PROXY" << "proxy.local" << "PORTA DO PROXY NÃO DEFINIDA";
    }

    void conectarChecaOsParametros()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QString, resultado);
        Ligacao l;
        ParametrosConexao p = l.parametros();
        // Picks the one field this row spoils. Any name not matched above falls through to
        // Cn_IP_PROXY.
        QString *alvo = campo == u"Cn_IP" ? &p.Cn_IP
                        : campo == u"Cn_F_PORTA" ? &p.Cn_F_PORTA
                        : campo == u"Cn_TERMINAL" ? &p.Cn_TERMINAL
                        : campo == u"Cn_CHAVE" ? &p.Cn_CHAVE : &p.Cn_IP_PROXY;
        *alvo = valor;
        QCOMPARE(l.tt.Conectar(p), resultado);
        // The check refuses before any connection is made, so the peer counts none and the link is
        // not left marked as connecting.
        QCOMPARE(l.par.conexoes, 0);
        QVERIFY(!l.tt.sessao.Conectando);
    }

    void logonAteConectado()
    {
        Ligacao l;
        ParametrosConexao p = l.parametros();
        p.Cn_PORTA_PROXY = QString(); // a blank proxy host with an empty proxy port connects directly
        QCOMPARE(l.tt.Conectar(p), QStringLiteral("CONECTADO"));
        QVERIFY(l.tt.sessao.SessaoAutenticada);
        QCOMPARE(l.tt.sessao.ChaveSessao, QStringLiteral("SESS42"));
        QCOMPARE(l.janela.status[4], QStringLiteral("ON-Line"));
        QCOMPARE(l.janela.status[3], QStringLiteral("Bem vindo a rede!"));
        QCOMPARE(l.janela.conectouChamadas, 1);

        // brutos keeps the raw bytes of each send, and mensagens keeps the same sends as text at
        // the same index.
        QCOMPARE(l.par.brutos.size(), 2);
        QCOMPARE(l.par.brutos[0].size(), 71);
        // The checked start of the fixed 71-byte first packet ends with 4890, the terminal number
        // that the TT message also carries.
        QVERIFY(l.par.brutos[0].startsWith("ZUZU0010slimt0000004890"));
        const QByteArray tt = "TT       4890               2.7G_V_P";
        QCOMPARE(l.par.mensagens[1], tt);
        // A framed body is twice the text length plus 10 bytes; for example, a 20-byte text goes
        // out as 50 bytes. The same rule sets the byte count in pedidoDevolveORegistro.
        QCOMPARE(l.par.brutos[1].size(), 10 + 2 * tt.size());

        // Already logged on: nothing touches the socket.
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The second call found the session logged on, so the peer still counts one connection and
        // nothing was logged.
        QCOMPARE(l.par.conexoes, 1);
        QVERIFY(l.linhasDoLog().isEmpty());
    }

    void conclusaoDoLogonPorTipo_data()
    {
        QTest::addColumn<QByteArray>("tipo");
        QTest::addColumn<QByteArray>("controle");
        QTest::addColumn<QStringList>("consultasDoTipo");
        QTest::addColumn<QString>("resultado");
        const QString ok = QStringLiteral("CONECTADO");
        // Type C and a type with no entry of its own, R, add no queries after the three common
        // ones.
        QTest::newRow("C") << QByteArray("C") << QByteArray("1") << QStringList{} << ok;
        QTest::newRow("tipo nao listado") << QByteArray("R") << QByteArray("1") << QStringList{} << ok;
        QTest::newRow("F") << QByteArray("F") << QByteArray("1") << QStringList{"SELECT F.CONTROLE,  CNPJ,RAZAO,"} << ok;
        QTest::newRow("E") << QByteArray("E") << QByteArray("1") << QStringList{"SELECT CONTROLE,CNPJ,RAZAO,FAN"} << ok;
        // SM adds four queries and AGC adds two. AGC's two share their first 30 characters, so
        // both expected beginnings are the same.
        QTest::newRow("SM") << QByteArray("SM") << QByteArray("1")
                            << QStringList{"SELECT F.CONTROLE, CNPJ,RAZAO,F", "SELECT CONTROLE,NOME FROM BANC",
                                           "SELECT distinct(P.CONTROLE),P.", "SELECT CONTROLE,DESCRICAO FROM"}
                            << ok;
        QTest::newRow("AGC") << QByteArray("AGC") << QByteArray("1")
                             << QStringList{"SELECT C.CONTROLE,C.CNPJ,C.RAZ", "SELECT C.CONTROLE,C.CNPJ,C.RAZ"} << ok;
        // The F query is still sent, but an empty CONTROLE in the last reply makes the logon end
        // with the connection error text and no code.
        QTest::newRow("F sem controle derruba") << QByteArray("F") << QByteArray("")
                                                << QStringList{"SELECT F.CONTROLE,  CNPJ,RAZAO,"}
                                                << "ERRO NA CONEXÃO:";
    }

    void conclusaoDoLogonPorTipo()
    {
        QFETCH(QByteArray, tipo);
        QFETCH(QByteArray, controle);
        QFETCH(QStringList, consultasDoTipo);
        QFETCH(QString, resultado);
        Ligacao l;
        roteiroDeConclusao(l.par, tipo, controle);

        // The completion's queries run as nested requests from inside the reply processor, while
        // Conectar waits.
        QCOMPARE(l.conecta(), resultado);
        // The three queries every type sends come first, in this order, followed by the type's
        // own.
        const QStringList esperadas = QStringList{"SELECT prioridade,IP  from lin", "SELECT FIRST(1) * From V_USUAR",
                                                  "SELECT TIPO,C_CF FROM TERMINAL"}
                                      + consultasDoTipo;
        QCOMPARE(consultasRecebidas(l.par, esperadas), esperadas);
        // The TV sent by the logon carries the terminal number. The periodic check's TV, seen in
        // conclusaoDentroDeUmPedidoQueEspera, does not.
        QCOMPARE(l.par.mensagens[2], QByteArray("TV       4890G_V_P"));
        QCOMPARE(l.tt.sessao.NomeTerminal.trimmed(), QStringLiteral("Farmácia Boa Saúde"));
        QVERIFY(!l.tt.sessao.Transmitindo);

        // The links come back ascending by priority, and the file written next to them must equal
        // the binary form of that same data set.
        QCOMPARE(l.tt.TIp.links(), (QList<Link>{{1, "10.0.0.1"}, {2, "10.0.0.2"}}));
        QFile links(l.pasta.filePath(QStringLiteral("links.cds")));
        QVERIFY(links.open(QIODevice::ReadOnly));
        QCOMPARE(links.readAll(), l.tt.TIp.comoConjuntoDados().binario());
        // This holds for every row, the failing one included, because the user query comes before
        // the type's queries.
        QCOMPARE(l.tt.TUsuario.texto(u"controle"), QStringLiteral("7"));
        // The terminal name reaches status[2] only when the logon succeeds.
        if (resultado == u"CONECTADO")
            QCOMPARE(l.janela.status[2], QStringLiteral("Farmácia Boa Saúde"));
    }

    void conclusaoDentroDeUmPedidoQueEspera()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        roteiroDeConclusao(l.par, "C");
        // The periodic version check: "TV" goes out inside Transmite; the "SM" reply runs the
        // completion, whose own requests pass the busy check while the outer request still waits.
        QCOMPARE(l.tt.Transmite(1, QStringLiteral("ATUALIZAR_SISTEMA"), 90000), QStringLiteral("OK"));
        // Index 2 is the first send after the logon's two, so the version check went out before
        // any query of the completion.
        QCOMPARE(l.par.mensagens[2], QByteArray("TV G_V_P"));
        // With an empty list no query is cut, so only the count is checked. Type C adds nothing to
        // the three common queries.
        QCOMPARE(consultasRecebidas(l.par, {}).size(), 3);
        QCOMPARE(l.tt.TIp.links().size(), 2);
        // The flag is clear once both the outer request and the nested requests have ended.
        QVERIFY(!l.tt.sessao.Transmitindo);
    }

    void pedidoDevolveORegistro_data()
    {
        QTest::addColumn<int>("tamanhoPedaco");
        // Size 0 sends the reply in one piece. Size 1 cuts it between every pair of bytes, so
        // every partial state of the receiver is reached.
        QTest::newRow("inteiro") << 0;
        QTest::newRow("1 byte por leitura") << 1;
        QTest::newRow("7 bytes por leitura") << 7;
    }

    void pedidoDevolveORegistro()
    {
        QFETCH(int, tamanhoPedaco);
        Ligacao l;
        l.par.tamanhoPedaco = tamanhoPedaco;
        // With atrasoMs at 0, the reply follows the request without the pause other tests use to
        // fit timers in between.
        l.par.atrasoMs = 0;
        l.par.quandoComecar(tc("CONSTERMRM"), kRegistro);
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 90000), QStringLiteral("OK"));
        QCOMPARE(l.par.mensagens.last(), tc("CONSTERMRM5874/96574 G_V_P"));
        QCOMPARE(l.tt.Consulta.texto(u"CADASTRO"), QStringLiteral("Padaria São João"));
        const int corpo = 10 + 2 * int(kRegistro.size());
        // The progress line gives the full body size as both the received and the total count. For
        // a reply text of n bytes that is 10 + 2n.
        QVERIFY(l.janela.historicoStatus3.contains(QStringLiteral("Aguarde Recebendo... %1 de %1 bytes").arg(corpo)));
        // The progress bar's maximum is back at 0 once the reply has been taken.
        QCOMPARE(l.janela.progressoMaximo, 0);
    }

    void variasRespostasNumaLeitura_data()
    {
        QTest::addColumn<int>("tamanhoPedaco");
        QTest::newRow("juntas numa leitura") << 0;
        // Reads of 40 bytes hold the end of one reply together with the start of the next.
        QTest::newRow("resposta inteira e o comeco da seguinte") << 40;
    }

    void variasRespostasNumaLeitura()
    {
        QFETCH(int, tamanhoPedaco);
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // coalescer lets the peer join its replies, so one read can hold more than one frame.
        l.par.coalescer = true;
        l.par.tamanhoPedaco = tamanhoPedaco;
        // The data reply that ends the request sits between two notices, so the receiver must keep
        // what follows the reply it is waiting for.
        l.par.quandoComecar(tc("CONSTERMRM"), QList<QByteArray>{"SI00001Aviso do servidorG_V_P", kRegistro,
                                                                 "SI00002Segundo avisoG_V_P"});
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 90000), QStringLiteral("OK"));
        // The second notice comes after the data reply that ended the request, so the test waits
        // for it instead of checking at once.
        QTRY_COMPARE(l.janela.avisos.size(), 2);
        QCOMPARE(l.janela.avisos[0].texto, QStringLiteral("Aviso do servidor"));
        QCOMPARE(l.janela.avisos[1].texto, QStringLiteral("Segundo aviso"));
        QCOMPARE(l.janela.avisos[1].titulo, QStringLiteral("Orbita"));
        QVERIFY(l.tt.Consulta.vazio()); // the last notice closed it after the data
    }

    void programaLongoEmPedacos_data()
    {
        QTest::addColumn<int>("tamanhoPedaco");
        QTest::newRow("inteiro") << 0;
        // Odd sizes split digit pairs, and blocks of the decipher, across reads.
        QTest::newRow("997 bytes por leitura") << 997;
        QTest::newRow("4096 bytes por leitura") << 4096;
    }

    void programaLongoEmPedacos()
    {
        QFETCH(int, tamanhoPedaco);
        // 40000 random bytes from the fixed seed 14, so every run sends the same program.
        // fillRange writes 10000 quint32 values, exactly filling the 40000 bytes.
        QByteArray programa(40000, Qt::Uninitialized);
        QRandomGenerator(14).fillRange(reinterpret_cast<quint32 *>(programa.data()), programa.size() / 4);
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.par.tamanhoPedaco = tamanhoPedaco;
        l.par.atrasoMs = 0;
        // The program travels as the single blob field of a one-row reply, far longer than any
        // other reply in these tests.
        l.par.quandoComecar("TC", respostaSC({{QStringLiteral("ARQUIVO"), TipoCampo::Blob, 0, 0}}, {{programa}}));
        // The request is ARQUIVO followed by VENDA padded to 20 characters. Its only check is that
        // the received blob matches the sent bytes exactly.
        QCOMPARE(l.tt.Transmite(1, QStringLiteral("ARQUIVO") + Preenche(u"VENDA", u" ", false, 20), 90000),
                 QStringLiteral("OK"));
        QVERIFY(l.tt.Consulta.blob(u"ARQUIVO") == programa);
    }

    void respostaLogoAtrasDoSTUsaAChaveNova()
    {
        // The reply that sets the session key and one under that key, in one stream cut anywhere:
        // the second is deciphered under the key the first sets, never under the one before it.
        auto quadro = [](const QString &chave, const QByteArray &texto) {
            // The same framing as the peer uses: the ciphertext length as 15 zero-padded digits,
            // then the ciphertext.
            const QByteArray corpo = CifraQuadro(chave, texto);
            return QByteArray::number(corpo.size()).rightJustified(15, '0') + corpo;
        };
        // The ST frame is enciphered under KTRWMZ, the key in use before ST. The notice behind it
        // is enciphered only under SESS42, the key that ST sets.
        const QByteArray fluxo = quadro(QStringLiteral("KTRWMZ"), "STSESS42G_V_P")
                                 + quadro(QStringLiteral("SESS42"), "SI00001Aviso sob a chave novaG_V_P");
        // Every cut from 1 to size - 1 leaves both reads non-empty, and a fresh Ligacao per cut
        // stops state leaking between cuts. No logon is made, so only the receiver is exercised.
        for (qsizetype corte = 1; corte < fluxo.size(); ++corte) {
            Ligacao l;
            l.tt.recebePedaco(fluxo.first(corte));
            l.tt.recebePedaco(fluxo.sliced(corte));
            // The key must change for every cut, including cuts that put the end of the ST frame
            // and part of the notice in the same read.
            QCOMPARE(l.tt.sessao.ChaveSessao, QStringLiteral("SESS42"));
            QCOMPARE(l.janela.avisos.size(), 1);
            QCOMPARE(l.janela.avisos[0].texto, QStringLiteral("Aviso sob a chave nova"));
        }
    }

    void tamanhoAntigoNaoEngoleAProximaResposta()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.par.aoReceber = [](ParScriptado &par, const QByteArray &m) {
            if (!m.startsWith(tc("CONSTERMRM")))
                return false;
            // A reply of 600 characters that is not a reply (no trailer), then the real one.
            par.enviaBruto("000000000000600" + QByteArray(600, 'x') + par.quadro(kRegistro));
            return true;
        };
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 90000), QStringLiteral("OK"));
        // The registro's data arrived, so the 600-byte length did not carry over to the frame
        // behind it.
        QCOMPARE(l.tt.Consulta.texto(u"C_TERMINAL"), QStringLiteral("123"));
    }

    void respostasRuinsDerrubamOLink_data()
    {
        QTest::addColumn<QByteArray>("bruto");
        QTest::addColumn<bool>("cifrar");
        QTest::addColumn<QString>("status3");
        // 999999999999999 does not fit in 32 bits; the header is refused before any body is read.
        QTest::newRow("cabecalho alem de 32 bits") << QByteArray("999999999999999xyz") << false << "Erro na transmissão...";
        // A length of 5 is matched by five bytes but they have no trailer. These first two rows
        // are sent unenciphered.
        QTest::newRow("lixo sem trailer") << QByteArray("000000000000005abcde") << false << "O Servidor não respondeu";
        // This reply deciphers and ends with the trailer, but its code XX is not one the processor
        // handles.
        QTest::newRow("codigo desconhecido") << QByteArray("XX00001RespostaG_V_P") << true << "O Servidor não respondeu";
    }

    void respostasRuinsDerrubamOLink()
    {
        QFETCH(QByteArray, bruto);
        QFETCH(bool, cifrar);
        QFETCH(QString, status3);
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The lambda returns whether the message was the request it answers. Only CONSTERMRM gets
        // the bad bytes; other messages are left alone.
        l.par.aoReceber = [bruto, cifrar](ParScriptado &par, const QByteArray &m) {
            if (m.startsWith(tc("CONSTERMRM")))
                par.enviaBruto(cifrar ? par.quadro(bruto) : bruto);
            return m.startsWith(tc("CONSTERMRM"));
        };
        // No stored destination to reconnect to: the request gives up with Conectar's text.
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 400), QStringLiteral("HOST NÃO DEFINIDO"));
        // Each bad reply logs the session off and shows OFF-Line.
        QVERIFY(!l.tt.sessao.SessaoAutenticada);
        QCOMPARE(l.janela.status[4], QStringLiteral("OFF-Line"));
        // Depending on the row, the expected text shows up either in status[3]'s history or as the
        // last notice.
        QVERIFY(l.janela.historicoStatus3.contains(status3)
                || (!l.janela.avisos.isEmpty() && l.janela.avisos.last().texto == status3));
    }

    void respostaSobOutraChaveEIgnorada()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.par.aoReceber = [](ParScriptado &par, const QByteArray &m) {
            if (!m.startsWith("TC"))
                return false;
            // The reply is framed like any other but enciphered under OUTRA, not the session key.
            const QByteArray corpo = CifraQuadro(u"OUTRA", kRegistro);
            par.enviaBruto(QByteArray::number(corpo.size()).rightJustified(15, '0') + corpo);
            return true;
        };
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 300), QStringLiteral("HOST NÃO DEFINIDO"));
        // The frame is dropped as if nothing came, so the 300 ms wait runs out with the no-answer
        // notice and Consulta stays empty.
        QCOMPARE(l.janela.avisos.last().texto, QStringLiteral("O Servidor não respondeu"));
        QVERIFY(l.tt.Consulta.vazio());
    }

    void pacoteInvalidoNaoAbreAConsulta()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The packet's XML is never closed, so it cannot be read as a data set.
        l.par.quandoComecar("TC", "SC<DATAPACKET><ROWDATA><ROW a=\"1\"/>G_V_P");
        QCOMPARE(l.tt.Transmite(1, QStringLiteral("FUNCAO"), 90000), QStringLiteral("OK"));
        // The request itself still returns OK. The bad packet leaves the query closed and logs one
        // line.
        QVERIFY(!l.tt.Consulta.ativo());
        QVERIFY(l.linhasDoLog().filter(QStringLiteral("Pacote de dados inválido")).size() == 1);
    }

    void servidorFechaNoMeioDaResposta()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.par.aoReceber = [](ParScriptado &par, const QByteArray &m) {
            if (!m.startsWith("TC"))
                return false;
            // Only the first 40 bytes of a framed reply are sent, then the peer closes 50 ms later
            // while the receiver waits for the rest.
            par.enviaBruto(par.quadro(kRegistro).first(40));
            QTimer::singleShot(50, &par, [&par] { par.fechaConexao(); });
            return true;
        };
        // The close ends the wait. With no stored destination, the reconnect returns Conectar's
        // refusal.
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 90000), QStringLiteral("HOST NÃO DEFINIDO"));
        QCOMPARE(l.janela.status[4], QStringLiteral("OFF-Line"));
        // The progress bar is reset even though the reply never finished.
        QCOMPARE(l.janela.progressoMaximo, 0);
    }

    void segundaConexaoEnquantoAPrimeiraEspera()
    {
        Ligacao l;
        // The 200 ms reply delay leaves the first logon waiting when the timer fires at 20 ms.
        l.par.atrasoMs = 200;
        QString segunda;
        QTimer::singleShot(20, &l.tt, [&] {
            l.tt.TMResposta.start(); // as a read event does once data flows
            segunda = l.conecta();
        });
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The nested logon is refused with its own text while the first one is under way. The peer
        // still counts only one connection.
        QCOMPARE(segunda, QStringLiteral("AGUARDANDO CONEXÃO"));
        QCOMPARE(l.par.conexoes, 1);
    }

    void tempoDeConexaoEsgotado()
    {
        Ligacao l;
        // mudo keeps the peer silent, so only the 200 ms TConectar timer can end the logon.
        l.par.mudo = true;
        l.tt.TConectar.setInterval(200);
        // A timeout has no network code after the colon, unlike a refused port's 10061.
        QCOMPARE(l.conecta(), QStringLiteral("ERRO NA CONEXÃO:"));
        // The timeout is logged, and Conectando is cleared so a later logon is not refused as
        // busy.
        QVERIFY(l.linhasDoLog().contains(QStringLiteral("Erro conexao - Tempo excedido")));
        QVERIFY(!l.tt.sessao.Conectando);
    }

    void verificacaoPeriodicaDeVersao()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The TV reply is a notice with a one-blank text, so the periodic check shows nothing.
        l.par.quandoComecar("TV", "SI00000 G_V_P");
        // A 10 ms Timer1 with the counter preset to 1800 makes the version check fire within the
        // test's wait.
        l.tt.Timer1.setInterval(10);
        l.tt.sessao.ContadorAtualizacao = 1800;
        QTRY_VERIFY(l.par.mensagens.contains("TV G_V_P"));
        // After the check went out the counter is below 10, far under the 1800 it was set to.
        QVERIFY(l.tt.sessao.ContadorAtualizacao < 10);
    }

    void semRespostaReconectaNoDestinoGuardado()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The stored destination is the peer itself, so the reconnect after the missing reply
        // succeeds.
        l.tt.sessao.HostDestino = QStringLiteral("127.0.0.1");
        l.tt.sessao.PortaDestino = QString::number(l.par.porta());
        // Every TC message is taken and never answered, so the request runs out its 300 ms.
        l.par.aoReceber = [](ParScriptado &, const QByteArray &m) { return m.startsWith("TC"); };
        // With one attempt the request returns the reconnection's own text, not "OK".
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 300), QStringLiteral("CONECTADO"));
        QCOMPARE(l.janela.avisos.size(), 1);
        // The no-answer notice carries error number 002 in its title and uses the error icon.
        QCOMPARE(l.janela.avisos[0], (Aviso{"O Servidor não respondeu", "Orbita erro nº 002", IconeAviso::Erro}));
        QVERIFY(l.linhasDoLog().contains(QStringLiteral("Sem resposta")));
        // Two connections: the first logon, then the reconnect to the stored destination.
        QCOMPARE(l.par.conexoes, 2);
    }

    void servidorFechaNoMeioDoPedido()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The CONSTERMRM request gets an empty reply. The test then expects the link to be
        // OFF-Line with Transmitindo cleared, and the request to return Conectar's text.
        l.par.quandoComecar(tc("CONSTERMRM"), QByteArray());
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 90000), QStringLiteral("HOST NÃO DEFINIDO"));
        QCOMPARE(l.janela.status[4], QStringLiteral("OFF-Line"));
        QVERIFY(!l.tt.sessao.Transmitindo);
    }

    // A reset by the server is a socket error (10054): logged, beeped and shown, or failed over to
    // the next address; only an orderly close is the disconnect event's.
    void reinicioNoMeioDoPedido_data()
    {
        QTest::addColumn<bool>("comOutroEndereco");
        QTest::newRow("sem outro endereço: o erro é mostrado") << false;
        QTest::newRow("com outro endereço: passa a ele") << true;
    }
    void reinicioNoMeioDoPedido()
    {
        QFETCH(bool, comOutroEndereco);
        Ligacao l;
        // With one address in TIp the error fails over to it; with none it is shown to the user.
        if (comOutroEndereco)
            l.tt.TIp.acrescenta({1, QStringLiteral("127.0.0.1")});
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.tt.sessao.PortaDestino = QString::number(l.par.porta()); // the request reconnects on this port
        bool reiniciou = false;
        // The flag makes the peer reset only on the first request message. Anything sent after the
        // reconnect is left to the script.
        l.par.aoReceber = [&reiniciou](ParScriptado &par, const QByteArray &m) {
            if (!m.startsWith(tc("CONSTERMRM")) || reiniciou)
                return false;
            reiniciou = true;
            par.reiniciaConexao();
            return true;
        };
        // The result is not checked because it differs between the two rows.
        l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 90000);

        QVERIFY(l.linhasDoLog().contains(QStringLiteral("erro de rede:10054")));
        // In both rows the configuration is reloaded once after the network error.
        QCOMPARE(l.janela.carregaConfiguracaoChamadas, 1);
        if (comOutroEndereco) {
            QVERIFY(l.janela.avisos.isEmpty());
            QVERIFY(l.linhasDoLog().contains(QStringLiteral("TIP.EOF 127.0.0.1")));
            QTRY_COMPARE(l.par.conexoes, 2); // connected again, to the next address
        } else {
            // With no other address, the reset becomes one error notice titled with 10054, the
            // same form a refused connection takes with 10061.
            QCOMPARE(l.janela.avisos, (QList<Aviso>{{"Houve um erro na conexão", "Orbita Erro nº 10054", IconeAviso::Erro}}));
            QCOMPARE(l.janela.status[3], QStringLiteral("Erro na conexão"));
        }
        QVERIFY(!l.tt.sessao.Transmitindo);
    }

    // A request given up because the logon failed awaits no reply: no "no answer" box follows.
    void desistenciaNaoDeixaORelogioDaResposta()
    {
        Ligacao l;
        l.tt.sessao.HostDestino = QStringLiteral("127.0.0.1");
        // portaFechada gives a port where the connection is refused, so the logon made by the
        // request fails with 10061.
        l.tt.sessao.PortaDestino = portaFechada();
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 200), QStringLiteral("ERRO NA CONEXÃO:10061"));
        // The request was given up before anything was sent, so no reply timer may be left
        // running.
        QVERIFY(!l.tt.TMResposta.isActive());
        // 400 ms is twice the request's 200 ms limit, so a stray timer would have fired and shown
        // its notice before the loop checks.
        QTest::qWait(400);
        for (const Aviso &aviso : std::as_const(l.janela.avisos))
            QVERIFY2(aviso.texto != u"O Servidor não respondeu", qPrintable(aviso.texto));
    }

    void pedidoOcupadoERecusado()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The 300 ms reply delay keeps the outer request waiting when the nested one fires at 50
        // ms.
        l.par.atrasoMs = 300;
        l.par.quandoComecar(tc("CONSTERMRM"), kRegistro);
        QString aninhado;
        QTimer::singleShot(50, &l.tt, [&] { aninhado = l.tt.Transmite(1, QStringLiteral("FUNCAO"), 90000); });
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 90000), QStringLiteral("OK"));
        // The nested request is refused with the busy text, spelled as the link returns it.
        QCOMPARE(aninhado, QStringLiteral("Aguarde existe uma transmição em andamento"));
        // Three sends: the logon's two and the outer request. The refused request sent nothing.
        QCOMPARE(l.par.mensagens.size(), 3);
    }

    void regrasDeRepeticaoDoSQL_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<int>("tentativas");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<int>("envios");
        QTest::addColumn<int>("bipes");
        const QByteArray vazio = "SCG_V_P";
        const QByteArray erro = "SE00099Tabela inexistenteG_V_P";
        // An uppercase SELECT that gets no rows returns an empty text and is sent once per
        // attempt, as the 2-attempt row shows.
        QTest::newRow("SQL sem linhas desiste") << "SELECT 1 FROM X" << 1 << vazio << "" << 1 << 0;
        QTest::newRow("SQL sem linhas com 2 tentativas") << "SELECT 1 FROM X" << 2 << vazio << "" << 2 << 0;
        // The same query in lowercase is not held to that rule: one send and OK.
        QTest::newRow("SQL minusculo nao repete") << "select 1 from x" << 1 << vazio << "OK" << 1 << 0;
        // A server error on a SELECT returns empty without a beep. On a command it returns the
        // processing error text and beeps once.
        QTest::newRow("erro do servidor num SQL") << "SELECT 1 FROM X" << 1 << erro << "" << 1 << 0;
        QTest::newRow("erro do servidor num comando") << "FUNCAO 1" << 1 << erro << "Houve um erro no processamento" << 1 << 1;
        // Zero attempts sends nothing and returns an empty text.
        QTest::newRow("tentativa zero nao envia") << "FUNCAO 1" << 0 << vazio << "" << 0 << 0;
    }

    void regrasDeRepeticaoDoSQL()
    {
        QFETCH(QString, pedido);
        QFETCH(int, tentativas);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, resultado);
        QFETCH(int, envios);
        QFETCH(int, bipes);
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.par.quandoComecar("TC", resposta);
        QCOMPARE(l.tt.Transmite(tentativas, pedido, 90000), resultado);
        // The logon's two sends are taken off, leaving only the request's.
        QCOMPARE(int(l.par.mensagens.size()) - 2, envios);
        QCOMPARE(l.janela.recebeMensagemChamadas, bipes);
        if (resposta.startsWith("SE")) {
            // The notice text is what follows the code and its five digits, titled Orbita with the
            // error icon, and the same text is logged.
            QCOMPARE(l.janela.avisos.last(), (Aviso{"Tabela inexistente", "Orbita", IconeAviso::Erro}));
            QVERIFY(l.linhasDoLog().contains(QStringLiteral("Tabela inexistente")));
        }
    }

    void avisoSemTextoNaoMostraNada()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        // The notice text is two blanks, so nothing is shown, the same as the one-blank notice in
        // the version check.
        l.par.quandoComecar("TC", "SI00000  G_V_P");
        QCOMPARE(l.tt.Transmite(1, QStringLiteral("FUNCAO"), 90000), QStringLiteral("OK"));
        QVERIFY(l.janela.avisos.isEmpty());
    }

    void conexaoRecusadaSemLinks()
    {
        Ligacao l;
        ParametrosConexao p = l.parametros();
        p.Cn_F_PORTA = portaFechada();
        // The refused port gives the connection error with 10061.
        QCOMPARE(l.tt.Conectar(p), QStringLiteral("ERRO NA CONEXÃO:10061"));
        // A refused logon with no links produces exactly one notice, one log line, one
        // configuration reload and the error status line.
        QCOMPARE(l.janela.avisos, (QList<Aviso>{{"Houve um erro na conexão", "Orbita Erro nº 10061", IconeAviso::Erro}}));
        QCOMPARE(l.linhasDoLog(), QStringList{"erro de rede:10061"});
        QCOMPARE(l.janela.carregaConfiguracaoChamadas, 1);
        QCOMPARE(l.janela.status[3], QStringLiteral("Erro na conexão"));
    }

    void failoverIniciadoPeloAssistenteTentaCadaEnderecoUmaVez()
    {
        Ligacao l;
        for (int i = 1; i <= 3; ++i)
            l.tt.TIp.acrescenta({i, QStringLiteral("127.0.0.%1").arg(i + 1)});
        ParametrosConexao p = l.parametros();
        p.Cn_IP = QStringLiteral("127.0.0.9");
        p.Cn_F_PORTA = portaFechada();
        QCOMPARE(l.tt.Conectar(p), QStringLiteral("ERRO NA CONEXÃO:10061"));
        QCOMPARE(l.janela.avisos.size(), 1);
        // Each link is tried once, in priority order, and the three failures still produce a
        // single notice.
        QCOMPARE(l.linhasDoLog().filter(QStringLiteral("TIP.EOF")),
                 (QStringList{"TIP.EOF 127.0.0.2", "TIP.EOF 127.0.0.3", "TIP.EOF 127.0.0.4"}));
        QVERIFY(!l.tt.sessao.Conectando);
        QVERIFY(!l.tt.sessao.Transmitindo);
    }

    void failoverLigaNoSeguinteEPromoveOEndereco()
    {
        Ligacao l;
        l.tt.TIp.acrescenta({1, QStringLiteral("127.0.0.2")});
        l.tt.TIp.acrescenta({2, QStringLiteral("127.0.0.1")});
        l.tt.TIp.acrescenta({3, QStringLiteral("127.0.0.3")});
        ParametrosConexao p = l.parametros();
        p.Cn_IP = QStringLiteral("127.0.0.9");
        QCOMPARE(l.tt.Conectar(p), QStringLiteral("CONECTADO"));
        QVERIFY(l.janela.avisos.isEmpty());
        // The address that answered moves to the front with its priority negated, 2 becoming -2.
        // The others keep theirs.
        QCOMPARE(l.tt.TIp.links(), (QList<Link>{{-2, "127.0.0.1"}, {1, "127.0.0.2"}, {3, "127.0.0.3"}}));
    }

    void failoverDeUmPedidoEmAndamento()
    {
        Ligacao l;
        l.tt.TIp.acrescenta({1, QStringLiteral("127.0.0.2")});
        l.tt.TIp.acrescenta({2, QStringLiteral("127.0.0.3")});
        l.tt.sessao.HostDestino = QStringLiteral("127.0.0.9");
        l.tt.sessao.PortaDestino = portaFechada();
        // The request reconnects to the stored destination, then to A, then to B.
        QCOMPARE(l.tt.Transmite(1, QString::fromLatin1(kPedidoCodigo), 90000), QStringLiteral("ERRO NA CONEXÃO:10061"));
        // The stored destination is tried first and logs no TIP.EOF line; only the two links do.
        QCOMPARE(l.linhasDoLog().filter(QStringLiteral("TIP.EOF")), (QStringList{"TIP.EOF 127.0.0.2", "TIP.EOF 127.0.0.3"}));
        // Three network errors, one each for the destination and the two links, give only one
        // notice.
        QCOMPARE(l.linhasDoLog().filter(QStringLiteral("erro de rede")).size(), 3);
        QCOMPARE(l.janela.avisos.size(), 1);
    }

    void testeDeConexao()
    {
        Ligacao l;
        // The test connects to the peer directly, not through a logon.
        l.tt.TestaConexao(QStringLiteral("127.0.0.1"), l.par.porta());
        QTRY_COMPARE(l.janela.avisos.size(), 1);
        // Success gives an information notice, and the test flag is cleared.
        QCOMPARE(l.janela.avisos[0], (Aviso{"Conectado com exito", "Orbita Teste de Conexão", IconeAviso::Informacao}));
        QVERIFY(!l.tt.sessao.TesteConexao);
        QTRY_COMPARE(l.janela.status[4], QStringLiteral("OFF-Line"));
        // The test connection sends nothing and then drops to OFF-Line.
        QVERIFY(l.par.brutos.isEmpty());
    }

    void testeQueFalhaNaoContaminaAProximaConexao()
    {
        Ligacao l;
        // The test connection is aimed at a refused port, so it must fail.
        l.tt.TestaConexao(QStringLiteral("127.0.0.1"), quint16(portaFechada().toUInt()));
        QTRY_COMPARE(l.janela.avisos.size(), 1);
        QCOMPARE(l.janela.avisos[0].texto, QStringLiteral("Houve um erro na conexão"));
        QVERIFY(!l.tt.sessao.TesteConexao);
        // A normal logon afterwards still succeeds; the failed test left nothing behind to block
        // it.
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
    }

    void respostasDoProxy()
    {
        Ligacao l;
        // The peer's proxy preamble is passed over at logon.
        l.par.preambuloProxy = "HTTP/1.0 200 Connection established\r\n\r\n";
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));

        // No scripted replies for TC; the lambda below sends the raw proxy line in their place.
        l.par.quandoComecar("TC", QList<QByteArray>{});
        l.par.aoReceber = [](ParScriptado &par, const QByteArray &m) {
            if (m.startsWith("TC"))
                par.enviaBruto("  http/1.0 407 Proxy Authentication Required\r\n");
            return m.startsWith("TC");
        };
        l.tt.Transmite(1, QStringLiteral("FUNCAO"), 300);
        // The request's result is not checked, only the warning notice the 407 line produces.
        QCOMPARE(l.janela.avisos.first(), (Aviso{"O Proxy exige uma autenticação", "Orbita", IconeAviso::Atencao}));
    }

    void versaoMaisNovaBaixaEIniciaAAtualizacao()
    {
        Ligacao l;
        // An empty file stands where the old program is kept; the update must remove it.
        QFile antigo(l.tt.caminhoPrograma(QStringLiteral("tolmo")));
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.close();
        l.par.respostaAoTT = respostaSU(QStringLiteral("Terminal"));
        l.par.quandoComecar("TV", respostaSM("2.8"));
        // The file request carries the terminal number, and its reply is the new program as a
        // blob.
        l.par.quandoComecar("TF       4890G_V_P", respostaSF("#!/bin/sh\nexit 0\n"));
        // 2.8 is newer than the 2.7 sent at logon, so the logon returns ATUALIZANDO.
        QCOMPARE(l.conecta(), QStringLiteral("ATUALIZANDO"));
        const QString programa = l.tt.caminhoPrograma(QStringLiteral("tolmo.exe"));
        // The download is written as tolmo.exe and run once, and the application is asked to close
        // once.
        QTRY_COMPARE(l.janela.executados, QStringList{programa});
        QCOMPARE(l.janela.encerramentos, 1);
        QFile baixado(programa);
        QVERIFY(baixado.open(QIODevice::ReadOnly));
        QCOMPARE(baixado.readAll(), QByteArray("#!/bin/sh\nexit 0\n"));
        QVERIFY(!QFile::exists(antigo.fileName()));
        // EstadoResposta is left at Atualizando after the update starts.
        QCOMPARE(l.tt.sessao.EstadoResposta, quint8(Atualizando));
    }

    void atualizacaoQueNaoSeConcluiSoltaOPedido_data()
    {
        QTest::addColumn<QByteArray>("respostaAoTF");
        QTest::addColumn<QString>("linhaDoLog");
        // In one row the file request gets no reply; in the other the packet is damaged. Each must
        // log its own line once.
        QTest::newRow("arquivo nao chega") << QByteArray() << "Sem resposta";
        QTest::newRow("pacote danificado") << QByteArray("SF<DATAPACKET>G_V_P") << "Pacote de atualização inválido: ";
    }

    void atualizacaoQueNaoSeConcluiSoltaOPedido()
    {
        QFETCH(QByteArray, respostaAoTF);
        QFETCH(QString, linhaDoLog);
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.par.quandoComecar("TV", respostaSM("2.8"));
        l.par.aoReceber = [respostaAoTF](ParScriptado &par, const QByteArray &m) {
            if (!m.startsWith("TF"))
                return false;
            // An empty row leaves the TF request unanswered.
            if (!respostaAoTF.isEmpty())
                par.responde(respostaAoTF);
            return true;
        };
        // Guard: a wait that nothing ends would otherwise last until the peer stops by itself.
        bool preso = false;
        QTimer::singleShot(30000, &l.par, [&] {
            preso = true;
            l.par.fechaConexao();
        });
        // The periodic check's request waits while the update runs; a missing or damaged update
        // file must still let it go.
        QCOMPARE(l.tt.Transmite(1, QStringLiteral("ATUALIZAR_SISTEMA"), 300), QStringLiteral("HOST NÃO DEFINIDO"));
        QVERIFY(!preso);
        QVERIFY(l.par.mensagens.contains("TF       4890G_V_P"));
        // Nothing is run and Transmitindo is cleared after the failed update.
        QVERIFY(l.janela.executados.isEmpty());
        QCOMPARE(l.linhasDoLog().filter(linhaDoLog).size(), 1);
        QVERIFY(!l.tt.sessao.Transmitindo);
    }

    void atualizarAMao()
    {
        Ligacao l;
        // While logged off, a manual update only warns and sends nothing.
        l.tt.Atualizar();
        QCOMPARE(l.janela.avisos.last(),
                 (Aviso{"Você precisa estar conectado para atualizar!", "Orbita", IconeAviso::Atencao}));

        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.par.quandoComecar("TV", respostaSM("2.7")); // not newer, but the update was asked for
        l.tt.Atualizar();
        // A manual update requests the file even though 2.7 is not newer.
        QTRY_VERIFY(l.par.mensagens.contains("TF       4890G_V_P"));
        // The version query of a manual update goes out without the terminal number.
        QCOMPARE(l.par.mensagens[2], QByteArray("TV G_V_P"));
    }
};

// The test runs without a GUI, and the moc include is needed because Q_OBJECT is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TesteLink)
#include "tst_link.moc"
