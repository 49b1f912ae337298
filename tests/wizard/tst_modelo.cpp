// The wizard's model without a server: masks, page navigation, the record tables, the folder
// shapes, the caption, the connection arguments and the known links.

#include "JanelaGravadora.h"
#include "Principal.h"
#include "TelaGravada.h"

#include <QDir>
#include <QTest>

namespace {

// Checks the installer's model code directly, with no server or window. It covers edit masks and
// the conversion between shown text and stored value, and page enabling and navigation in
// ModeloAssistente. It also checks the model's starting values and the values it restores for the
// module page. The remaining tests cover the code-to-text tables, folder shapes, the window
// caption, the connection parameters built from the connection fields, link selection, and server
// addresses read from the environment. kEnderecos and kWindows give every model fixed addresses
// and a Windows-style root, so the results do not depend on the machine. In kEnderecos the order
// is main server, port-80 server, link 1, link 2, as linksConhecidos confirms.
const EnderecosServidor kEnderecos{QStringLiteral("servidor.teste"), QStringLiteral("porta80.teste"),
                                   QStringLiteral("10.1.1.1"), QStringLiteral("10.2.2.2")};
const FormaPasta kWindows{QStringLiteral("C:\\"), QLatin1Char('\\')};

} // namespace

class TstModelo : public QObject
{
    Q_OBJECT
private slots:
    void mascaras_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("mascaraQt");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("valor");
        // Columns: the mask in its own notation, the Qt input mask it becomes, the text a widget
        // shows, and the value taken from that text; '9' places become '0' and the middle field is
        // dropped from the Qt mask.
        QTest::newRow("CNPJ cheio") << MascaraCNPJ << "00.000.000/0000-00;_" << "12.345.678/0001-90" << "12345678000190";
        QTest::newRow("CPF cheio") << MascaraCPF << "000.000.000-00;_" << "123.456.789-01" << "12345678901";
        // Fixed characters and blanks are removed: "(11)3234-____" gives "113234".
        QTest::newRow("fone incompleto") << MascaraFone << "(00)0000-0000;_" << "(11)3234-____" << "113234";
        QTest::newRow("CEP vazio") << MascaraCEP << "00.000-000;_" << "__.___-___" << "";
        // A middle field of 1 keeps fixed characters in the value but still drops blanks, so
        // "12-3_" gives "12-3".
        QTest::newRow("guarda os fixos") << "99-99;1;_" << "00-00;_" << "12-3_" << "12-3";
        // A is a mask character for Qt, so the fixed A stays escaped; a middle field of 0 drops it
        // from the value, and '*' is the blank.
        QTest::newRow("fixo especial escapado") << "\\A99;0;*" << "\\A00;*" << "A1*" << "1";
        QTest::newRow("sem mascara") << "" << "" << "qualquer-coisa" << "qualquer-coisa";
    }
    void mascaras()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, mascaraQt);
        QFETCH(QString, mostrado);
        QFETCH(QString, valor);
        const MascaraEdicao m(mascara);
        QCOMPARE(m.mascaraQt(), mascaraQt);
        QCOMPARE(m.valor(mostrado), valor);
    }

    // A leading "!" puts the unfilled places of a short text in front; the widget gets the text
    // with blanks and fixed characters, and the field's text comes back out of it unchanged.
    void brancosIniciais_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mostrado");
        // The CPF mask has 11 places and the value has 10 digits, so one '_' goes first and the
        // digits fill the remaining places in order.
        QTest::newRow("CPF de 10") << MascaraCPF << "1234567890" << "_12.345.678-90";
        QTest::newRow("CNPJ de 12") << MascaraCNPJ << "123456789012" << "__.123.456/7890-12";
        QTest::newRow("fone sem DDD") << MascaraFone << "32345678" << "(__)3234-5678";
        QTest::newRow("CEP vazio") << MascaraCEP << "" << "__.___-___";
        // A value that already fills every place, or is longer, goes to the widget as given.
        QTest::newRow("CEP cheio") << MascaraCEP << "01234567" << "01234567";
        QTest::newRow("mais longo que a máscara") << MascaraCNPJ << "12.345.678/0001-90" << "12.345.678/0001-90";
        // Without '!', or with a middle field of 1, the value is also passed through unchanged.
        QTest::newRow("sem !") << "99-99;0;_" << "1" << "1";
        QTest::newRow("guarda os fixos") << "!99-99;1;_" << "1" << "1";
        QTest::newRow("sem mascara") << "" << "abc" << "abc";
    }
    void brancosIniciais()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, valor);
        QFETCH(QString, mostrado);
        const MascaraEdicao m(mascara);
        QCOMPARE(m.mostrado(valor), mostrado);
        // The round trip is checked only for reformatted rows; for the others the shown text is
        // the plain value, not masked text.
        if (mostrado != valor)
            QCOMPARE(m.valor(mostrado), valor);
    }

    // A value with more characters than the mask has places gets a wider mask, never a cut.
    void mascaraParaOValor_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mascaraQt");
        // Punctuation is not counted: 11 digits against 10 places add one '0' to the block before
        // the dash; the 10-digit landline keeps the mask.
        QTest::newRow("celular com pontuação") << MascaraFone << "(31) 98812-3344" << "(00)00000-0000;_";
        QTest::newRow("celular só dígitos") << MascaraFone << "31988123344" << "(00)00000-0000;_";
        QTest::newRow("fixo cabe") << MascaraFone << "(31) 3351-4400" << "(00)0000-0000;_";
        // The CEP mask has 8 places; 10 digits add two places to the block before the dash, giving
        // 00.00000-000.
        QTest::newRow("dois a mais") << MascaraCEP << "0123456789" << "00.00000-000;_";
        QTest::newRow("sem máscara") << "" << "123456" << "";
    }
    void mascaraParaOValor()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, valor);
        QFETCH(QString, mascaraQt);
        QCOMPARE(MascaraEdicao(mascara).paraValor(valor).mascaraQt(), mascaraQt);
    }

    void mascaraCnpjCpfPeloTamanho_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("mascara");
        // Up to 11 characters, including none, give the CPF mask; 12 or more give the CNPJ mask.
        QTest::newRow("vazio") << "" << MascaraCPF;
        QTest::newRow("11") << "12345678901" << MascaraCPF;
        QTest::newRow("12") << "123456789012" << MascaraCNPJ;
        QTest::newRow("14") << "12345678000190" << MascaraCNPJ;
    }
    void mascaraCnpjCpfPeloTamanho()
    {
        QFETCH(QString, cnpj);
        QFETCH(QString, mascara);
        QCOMPARE(MascaraCnpjCpf(cnpj), mascara);
    }

    // Pages enabled besides the always-enabled ones, start page, moves, expected page.
    void navegacao_data()
    {
        QTest::addColumn<QList<int>>("habilitadas");
        QTest::addColumn<int>("inicio");
        QTest::addColumn<QString>("movimentos");
        QTest::addColumn<int>("fim");
        // Page numbers come from the Pagina enum; the last row, where '4' reaches PQuorvex, shows
        // that PQuorvex is page 4.
        const int boasVindas = int(Pagina::JvWizardWelcomePage1), codigo = int(Pagina::PCodigo),
                  credenciado = int(Pagina::PCredenciado), firma = int(Pagina::PFirma),
                  quorvex = int(Pagina::PQuorvex), terminais = int(Pagina::PTerminais);
        // With only the always-enabled pages, next from PCodigo skips every disabled page.
        QTest::newRow("antes de validar, de PCodigo direto a PTerminais") << QList<int>{} << codigo << "+" << terminais;
        QTest::newRow("credenciado de módulo: pula PFirma") << QList<int>{credenciado, quorvex} << credenciado << "+" << quorvex;
        QTest::newRow("e depois PTerminais") << QList<int>{credenciado, quorvex} << credenciado << "++" << terminais;
        QTest::newRow("firma: voltar vai a PCodigo") << QList<int>{firma} << firma << "-" << codigo;
        QTest::newRow("voltar de PTerminais pula desabilitadas") << QList<int>{credenciado} << terminais << "-" << credenciado;
        // Next on the last page and back on the first both leave the current page unchanged.
        QTest::newRow("próximo na última fica") << QList<int>{} << terminais << "+" << terminais;
        QTest::newRow("voltar na primeira fica") << QList<int>{} << boasVindas << "-" << boasVindas;
        // A digit is a direct jump through vaiPara; a jump to a disabled page does nothing.
        QTest::newRow("rota a página desabilitada não vai") << QList<int>{} << codigo << "4" << codigo;
        QTest::newRow("rota a página habilitada vai") << QList<int>{quorvex} << boasVindas << "4" << quorvex;
    }
    void navegacao()
    {
        QFETCH(QList<int>, habilitadas);
        QFETCH(int, inicio);
        QFETCH(QString, movimentos);
        QFETCH(int, fim);
        ModeloAssistente m(kEnderecos, kWindows);
        for (int p : habilitadas)
            m.habilita(Pagina(p), true);
        m.paginaAtual = Pagina(inicio);
        // Each character is one move: '+' calls avanca, '-' calls volta, and a digit calls vaiPara
        // with that page number.
        for (QChar c : movimentos) {
            if (c == u'+')
                m.avanca();
            else if (c == u'-')
                m.volta();
            else
                m.vaiPara(Pagina(c.digitValue()));
        }
        QCOMPARE(int(m.paginaAtual), fim);
    }

    void estadoInicial()
    {
        const ModeloAssistente m(kEnderecos, kWindows);
        QCOMPARE(m.paginaAtual, Pagina::JvWizardWelcomePage1);
        // Index i is page i: pages 0, 1 and 5 start enabled, and the pages in between start
        // disabled.
        const QList<bool> esperado{true, true, false, false, false, true};
        for (int i = 0; i < QuantidadePaginas; ++i)
            QCOMPARE(m.habilitada(Pagina(i)), esperado[i]);
        // The brand starts null, not empty; marcas shows that an unknown brand code gives an
        // empty, non-null name instead.
        QVERIFY(m.NomeMarca.isNull());
        QCOMPARE(m.EPasta, QStringLiteral("C:\\"));
        QCOMPARE(m.conexao.EIPServidor, kEnderecos.servidor);
        // The connection port is kept as text, while the module page keeps its ports as integers.
        QCOMPARE(m.conexao.EPorta, QStringLiteral("21027"));
        QCOMPARE(m.firma.FEFechamento, QStringLiteral("1"));
        QCOMPARE(m.quorvex.EMPortaX25, 31030);
        QCOMPARE(m.quorvex.EMHost, kEnderecos.servidor);
        QVERIFY(!m.TEmpresa.ativo());
    }

    // The module page at start and after a module validation: the same values but the X25 port
    // and the old-file hint, which loses its double quotes.
    void paginaDoModulo_data()
    {
        QTest::addColumn<bool>("validado");
        QTest::newRow("início") << false;
        QTest::newRow("validação de módulo") << true;
    }
    void paginaDoModulo()
    {
        QFETCH(bool, validado);
        ModeloAssistente m(kEnderecos, kWindows);
        if (validado) {
            CamposQuorvex &q = m.quorvex;
            // Every field is overwritten with a non-default value, so each comparison below proves
            // that redefineModulo restored it.
            q.EMDiretorioPDV = q.EMDiretorioQuorvex = q.EMFiltro = q.EMHost = q.EMHostX25 = q.EMProxy = q.EMLogin =
                q.EMSenha = q.EMArquivoAntigo = QStringLiteral("x");
            q.EMLayoutArquivo = q.EMLayoutSocket = 3;
            q.EMPortaEscuta = q.EMPorta = q.EMPortaX25 = q.EMPortaProxy = 1;
            q.CMSubPasta = q.CMAutenticaProxy = q.CMHabilitaProxy = q.CMHabilitaX25 = q.CMHabilitaRBP = true;
            // Set to false because its restored value is true.
            q.CMHabilitaServico = false;
            m.redefineModulo();
        }
        const CamposQuorvex &q = m.quorvex;
        QCOMPARE(q.EMDiretorioPDV, QStringLiteral("Pasta PDV grava(Solicita)"));
        QCOMPARE(q.EMDiretorioQuorvex, QStringLiteral("Quorvex grava (Envio)"));
        QCOMPARE(q.EMFiltro, QStringLiteral("PDV"));
        QCOMPARE(q.EMLayoutArquivo, 0);
        QCOMPARE(q.EMPortaEscuta, 21028);
        QCOMPARE(q.EMLayoutSocket, 0);
        QCOMPARE(q.EMHost, kEnderecos.servidor);
        QCOMPARE(q.EMPorta, 21027);
        QVERIFY(q.EMHostX25.isEmpty() && q.EMProxy.isEmpty() && q.EMLogin.isEmpty() && q.EMSenha.isEmpty());
        // The X25 port is the only value that differs: redefineModulo sets it to 0, not to the
        // starting 31030.
        QCOMPARE(q.EMPortaX25, validado ? 0 : 31030);
        QCOMPARE(q.EMPortaProxy, 3128);
        QVERIFY(!q.CMSubPasta && !q.CMAutenticaProxy && !q.CMHabilitaProxy && !q.CMHabilitaX25 && !q.CMHabilitaRBP);
        QVERIFY(q.CMHabilitaServico);
        QCOMPARE(q.EMArquivoAntigo, validado ? QStringLiteral("Arquivo de Configuração antigo")
                                             : QStringLiteral("\"Arquivo de Configuração antigo\""));
        // redefineModulo also enables the module page, which starts disabled.
        QCOMPARE(m.habilitada(Pagina::PQuorvex), validado);
        QCOMPARE(LayoutsArquivo.size(), 12);
        QCOMPARE(LayoutsSocket.size(), 6);
    }

    void ramos_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        const std::pair<const char *, const char *> tabela[] = {
            {"G", "GERAL"},     {"A", "GÁS"},          {"P", "PAPELARIA"},  {"O", "OTICA"},
            {"F", "FARMACIA"},  {"S", "SUPERMERCADO"}, {"T", "AUTO POSTO"}, {"B", "BANCO"},
            {"E", "EMPRESTIMOS"}, {"R", "RESTAURANTE"}, {"M", "SAÚDE"},     {"I", "BÔNUS"},
        };
        // Each code's letter is also the row name.
        for (const auto &[codigo, texto] : tabela)
            QTest::newRow(codigo) << QString::fromUtf8(codigo) << QString::fromUtf8(texto);
        // The lookup is case-sensitive; a lowercase, unknown or empty code gives an empty text.
        QTest::newRow("minúscula") << "g" << "";
        QTest::newRow("desconhecido") << "X" << "";
        QTest::newRow("vazio") << "" << "";
    }
    void ramos()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        QCOMPARE(TextoRamo(codigo), texto);
    }

    void marcas()
    {
        QCOMPARE(NomeDaMarca(QStringLiteral("S")), QStringLiteral("VELTRA"));
        QCOMPARE(NomeDaMarca(QStringLiteral("M")), QStringLiteral("Tarvio"));
        // Brand codes are case-sensitive too: 's' is not 'S'.
        const QString outra = NomeDaMarca(QStringLiteral("s"));
        QVERIFY(outra.isEmpty());
        QVERIFY(!outra.isNull()); // empty, so message boxes get an empty caption, not the default one
    }

    void pastas_data()
    {
        QTest::addColumn<QString>("raiz");
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("marca");
        QTest::addColumn<QString>("pastaDaMarca");
        QTest::newRow("Windows") << "C:\\" << "\\" << "VELTRA" << "C:\\VELTRA\\";
        // The root, brand and separator are joined without checking the brand, so an empty brand
        // leaves a doubled separator.
        QTest::newRow("Windows sem marca") << "C:\\" << "\\" << "" << "C:\\\\";
        QTest::newRow("POSIX") << "/home/ana/" << "/" << "Tarvio" << "/home/ana/Tarvio/";
        QTest::newRow("POSIX sem marca") << "/home/ana/" << "/" << "" << "/home/ana//";
    }
    void pastas()
    {
        QFETCH(QString, raiz);
        QFETCH(QString, separador);
        QFETCH(QString, marca);
        QFETCH(QString, pastaDaMarca);
        const FormaPasta forma{raiz, separador.at(0)};
        QCOMPARE(forma.pastaDaMarca(marca), pastaDaMarca);
        // comSeparadorFinal adds the separator only when it is missing; an empty text becomes the
        // separator alone.
        QCOMPARE(forma.comSeparadorFinal(QStringLiteral("x")), QStringLiteral("x") + separador);
        QCOMPARE(forma.comSeparadorFinal(QString()), separador);
        QCOMPARE(forma.comSeparadorFinal(raiz), raiz);
    }

    void pastaDoSistemaFicaNaCasaDoUsuario()
    {
        const FormaPasta forma = FormaPasta::doSistema();
        QVERIFY(forma.raiz.endsWith(forma.separador));
        QVERIFY(forma.raiz == QStringLiteral("C:\\") || forma.raiz.startsWith(QDir::homePath()));
    }

    void tituloComDoisBrancos()
    {
        QCOMPARE(TituloJanela(QString()), QStringLiteral("Assistente  Versão:2.7"));
        QCOMPARE(TituloJanela(QStringLiteral("VELTRA")), QStringLiteral("Assistente VELTRA Versão:2.7"));
    }

    void argumentosDeConexao_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<bool>("habilitaProxy");
        QTest::newRow("sem proxy") << "" << false;
        // The proxy is enabled only when its text has at least two characters; one character
        // counts as no proxy.
        QTest::newRow("um caractere") << "p" << false;
        QTest::newRow("dois caracteres") << "px" << true;
    }
    void argumentosDeConexao()
    {
        QFETCH(QString, proxy);
        QFETCH(bool, habilitaProxy);
        CamposConexao c;
        c.EIPServidor = QStringLiteral("host");
        c.EPorta = QStringLiteral("abc");
        c.EProxy = proxy;
        c.EPortaProxy = QStringLiteral("3128");
        c.EUsuario = QStringLiteral("u");
        c.ESenhaProxy = QStringLiteral("s");
        c.CAutenticarProxy = true;
        const InicioSessao inicio;
        // Only the proxy fields and the server address and port are taken from c; user, password
        // and HD stay empty whatever c holds.
        const ParametrosConexao p = ArgumentosConexao(c, inicio);
        QCOMPARE(p.Cn_IP, QStringLiteral("host"));
        QCOMPARE(p.Cn_F_PORTA, QStringLiteral("abc")); // passed on as typed
        QCOMPARE(p.Cn_IP_PROXY, proxy);
        QCOMPARE(p.Cn_PORTA_PROXY, QStringLiteral("3128"));
        QVERIFY(p.Cn_USUARIO.isEmpty() && p.Cn_SENHA.isEmpty() && p.Cn_HD.isEmpty());
        QCOMPARE(p.Cn_USUARIO_PROXY, QStringLiteral("u"));
        QCOMPARE(p.Cn_SENHA_PROXY, QStringLiteral("s"));
        // Terminal and key come from a default-built InicioSessao, not from the connection fields.
        QCOMPARE(p.Cn_TERMINAL, QStringLiteral("4890"));
        QCOMPARE(p.Cn_CHAVE, QStringLiteral("KTRWMZ"));
        QCOMPARE(p.Cn_P_HabilitaProxy, habilitaProxy);
        QVERIFY(p.Cn_P_AutenticaProxy);
    }

    void linksConhecidos_data()
    {
        QTest::addColumn<LinkConhecido>("link");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("porta");
        QTest::newRow("Link 1") << LinkConhecido::RLink1 << "10.1.1.1" << "21027";
        QTest::newRow("Link 2") << LinkConhecido::RLink2 << "10.2.2.2" << "21027";
        QTest::newRow("Porta 80") << LinkConhecido::R80 << "porta80.teste" << "80";
        QTest::newRow("Padrão") << LinkConhecido::RPadrao << "servidor.teste" << "21027";
    }
    void linksConhecidos()
    {
        QFETCH(LinkConhecido, link);
        QFETCH(QString, host);
        QFETCH(QString, porta);
        ModeloAssistente m(kEnderecos, kWindows);
        // The fields start at other values, so the checks prove that selecionaLink replaced both
        // host and port.
        m.conexao.EIPServidor = QStringLiteral("outro");
        m.conexao.EPorta = QStringLiteral("1");
        JanelaGravadora janela;
        TT tt(janela, {QStringLiteral("4890"), QStringLiteral("KTRWMZ"), QDir::tempPath()});
        TelaGravada tela;
        ConexaoAssistente(m, tt, tela).selecionaLink(link);
        QCOMPARE(m.conexao.EIPServidor, host);
        QCOMPARE(m.conexao.EPorta, porta);
        QCOMPARE(m.conexao.link, link);
        // Each link selection triggers exactly one screen update.
        QCOMPARE(tela.atualizacoes, 1);
    }

    void enderecosDoAmbiente()
    {
        qputenv("ASSISTENTE_SERVIDOR", "127.0.0.1");
        // Set to empty rather than unset, to show that an empty variable keeps the default.
        qputenv("ASSISTENTE_LINK2", "");
        const EnderecosServidor e = EnderecosServidor::doAmbiente();
        // Unset before any check, so a failing comparison cannot leave them set for later tests.
        qunsetenv("ASSISTENTE_SERVIDOR");
        qunsetenv("ASSISTENTE_LINK2");
        QCOMPARE(e.servidor, QStringLiteral("127.0.0.1"));
        // doAmbiente is called again with both variables unset, so its link2 is the default.
        QCOMPARE(e.link2, EnderecosServidor::doAmbiente().link2); // empty keeps the default
        QVERIFY(!e.link2.isEmpty());
        const QStringList hosts = e.listaHosts();
        // Seven hosts in all; positions 0, 3, 4 and 5 hold the server, the port-80 server and the
        // two links, and the rest are not checked here.
        QCOMPARE(hosts.size(), 7);
        QCOMPARE(hosts.first(), e.servidor);
        QCOMPARE(hosts.at(3), e.servidorPorta80);
        QCOMPARE(hosts.at(4), e.link1);
        QCOMPARE(hosts.at(5), e.link2);
    }
};

QTEST_GUILESS_MAIN(TstModelo)
#include "tst_modelo.moc"
