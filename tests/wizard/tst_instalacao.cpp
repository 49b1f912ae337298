// The installation of each product against a scripted loopback server, with the operating
// system's services recorded: files on disk, requests, shortcuts and service steps in order, and
// the failure of each step.

#include "ConfiguracaoModulo.h"
#include "Envelope.h"
#include "PaginaCodigo.h"
#include "Principal.h"
#include "Registros.h"
#include "ServicosGravados.h"
#include "TelaGravada.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The length 15 is given explicitly because the literal holds a NUL that would otherwise end it.
// With the 0xFF byte and the CRLF, the 1500 repeated bytes check that binary content survives the
// download and the write unchanged.
const QByteArray kPrograma = QByteArray("MZ\x00\x01programa\r\n\xff", 15).repeated(100);
// The reply the scripted peer gives to the confirmation message on the successful path.
const QByteArray kConfirmado = "SI00000 G_V_P";

// Builds a one-row reply with a single blob field called campo. Passing a name other than ARQUIVO
// lets falhas send a package that lacks the program.
QByteArray respostaPrograma(const QByteArray &bytes, const char *campo = "ARQUIVO")
{
    return respostaSC({{QString::fromLatin1(campo), TipoCampo::Blob, 0, 0}}, {{bytes}});
}

// The command messages of the download and the confirmation, as the peer deciphers them.
QByteArray pedidoPrograma(const char *nome)
{
    // The file name is padded on the left to 20 characters with spaces, so "VENDA" is preceded by
    // 15 spaces. The terminal is padded to 10 characters in the same way.
    return tc("   ARQUIVO" + Preenche(QString::fromLatin1(nome), u" ", false, 20).toLatin1() + " G_V_P");
}

QByteArray pedidoConfirmacao(const char *terminal)
{
    return tc("CONFTERMRM" + Preenche(QString::fromLatin1(terminal), u" ", false, 10).toLatin1() + " G_V_P");
}

// Returns an empty array when the file cannot be read, so a missing program never equals
// kPrograma.
QByteArray le(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// The wizard's model, validation and installation against the peer of a link fixture, installing
// under a temporary folder that stands for the system's root.
struct Instalador
{
    // C++ builds members in declaration order, not in the order of this list. raiz must come
    // before modelo, which uses its path, and l, modelo, tela, sistema and inicio must come before
    // validacao and instalacao, which take them by reference.
    Instalador()
        : modelo({QStringLiteral("servidor.exemplo"), QStringLiteral("web.exemplo"), QStringLiteral("127.0.0.2"),
                  QStringLiteral("127.0.0.3")},
                 {raiz.path() + u'/', QLatin1Char('/')})
        , validacao(modelo, l.tt, tela, inicio)
        , instalacao(modelo, l.tt, tela, sistema, inicio)
    {
        // Points the connection at the fixture's loopback port. Replies to the download and
        // confirmation prefixes are registered up front, so every install succeeds unless a test
        // changes them.
        modelo.conexao.EIPServidor = QStringLiteral("127.0.0.1");
        modelo.conexao.EPorta = QString::number(l.par.porta());
        modelo.ECodigo = QStringLiteral("1234/56789");
        l.par.quandoComecar(tc("   ARQUIVO"), respostaPrograma(kPrograma));
        l.par.quandoComecar(tc("CONFTERMRM"), kConfirmado);
    }
    void valida(const QString &tipo)
    {
        // C, CG, R, an exact lowercase "c" and X get a credentialed record, and any other type
        // gets a company record. "c" and X validate but have no product, which tipoSemProduto
        // relies on.
        const bool credenciado = tipo == u"C" || tipo == u"CG" || tipo == u"R" || tipo.compare(u"c") == 0 || tipo == u"X";
        const CamposRegistro registro = credenciado ? registroCredenciado(tipo) : registroFirma(tipo);
        l.par.quandoComecar(tc("CONSTERMRM"), respostaRegistro(registro));
        const ResultadoValidacao resultado = validacao.BValidarClick();
        QVERIFY(resultado == ResultadoValidacao::Credenciado || resultado == ResultadoValidacao::Firma);
        // Clears what validation produced, so the checks that follow see only what the
        // installation sends and shows.
        tela.avisos.clear();
        l.par.mensagens.clear();
    }
    // Answers messages that begin with `prefixo` with `resposta` instead of the usual reply.
    void trocaResposta(const QByteArray &prefixo, const QByteArray &resposta)
    {
        // A handler that returns false lets the usual scripted reply go out. Assigning a new
        // handler replaces the one before, so only one replacement is active at a time.
        l.par.aoReceber = [prefixo, resposta](ParScriptado &par, const QByteArray &mensagem) {
            if (!mensagem.startsWith(prefixo))
                return false;
            par.responde(resposta);
            return true;
        };
    }
    // The path is joined without a separator; EPasta already ends in '/', as produtos checks.
    QString caminho(const QString &relativo) const { return modelo.EPasta + relativo; }
    bool pediu(const QByteArray &mensagem) const { return l.par.mensagens.contains(mensagem); }

    QTemporaryDir raiz;
    Ligacao l;
    ModeloAssistente modelo;
    TelaGravada tela;
    ServicosGravados sistema;
    InicioSessao inicio;
    ValidacaoCodigo validacao;
    InstalacaoProduto instalacao;
};

} // namespace

class TstInstalacao : public QObject
{
    Q_OBJECT
private slots:
    // One row per product: the brand folder under the root, the program and configuration paths,
    // the name asked of the server, the terminal, text found only in that product's configuration,
    // and the system calls in order. %1 stands for the install folder.
    void produtos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("pastaEsperada"); // under the root: the brand folder of the record
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("configuracao");
        QTest::addColumn<QString>("nomeArquivo");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("trechoTexto"); // a segment or line only that product's text has
        QTest::addColumn<QStringList>("chamadas");
        QTest::newRow("C") << "C" << "VELTRA/" << "VENDA/Balcao.exe" << "VENDA/balcao.dll" << "VENDA" << "123"
                           << "\rFILTRO=False-FILTRO" << QStringList{"criaAtalho VELTRA Venda"};
        QTest::newRow("CG") << "CG" << "VELTRA/" << "GERENCIA/Supervisor.exe" << "GERENCIA/supervisor.dll" << "GERENCIA"
                            << "123" << "LOGIN=-LOGIN" << QStringList{"criaAtalho VELTRA Gerência"};
        QTest::newRow("R") << "R" << "VELTRA/" << "QUORVEX/QUORVEX.exe" << "QUORVEX/quorvex.dll" << "RETAG" << "123"
                           << "COMERCIO=77=COMERCIO\r\n"
                           << QStringList{"FinalizaProcesso quorvex.EXE true", "instalaServico %1QUORVEX/QUORVEX.exe",
                                          "iniciaServico QUORVEX"};
        // A company record names no managing company's brand: the root is the folder.
        QTest::newRow("F") << "F" << "" << "FIRMA/Patronal.exe" << "FIRMA/patronal.dll" << "FIRMA" << "456"
                           << "FIRMA=88-FIRMA" << QStringList{"criaAtalho  Firma"};
        QTest::newRow("E") << "E" << "" << "ENTIDADE/REGENTE.exe" << "ENTIDADE/veltra.dll" << "ENTIDADE" << "456"
                           << "ENTIDADE=88-ENTIDADE" << QStringList{"criaAtalho Gerenciador"};
        QTest::newRow("SM") << "SM" << "" << "SINDICATO/Regente.exe" << "SINDICATO/veltra.dll" << "SINDICATO" << "456"
                            << "FIRMA=88-FIRMA" << QStringList{"criaAtalho  Sindicato"};
    }
    void produtos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, pastaEsperada);
        QFETCH(QString, programa);
        QFETCH(QString, configuracao);
        QFETCH(QString, nomeArquivo);
        QFETCH(QString, terminal);
        QFETCH(QString, trechoTexto);
        QFETCH(QStringList, chamadas);
        Instalador i;
        i.valida(tipo);
        QCOMPARE(i.modelo.EPasta, i.raiz.path() + u'/' + pastaEsperada);
        // The button stays disabled while the installation waits for the server.
        bool desabilitadoDuranteODownload = false;
        // Runs on every message the peer receives and returns false so the normal replies still go
        // out. The flag is overwritten each time, so in the end it reflects the button at the last
        // message, the confirmation.
        i.l.par.aoReceber = [&](ParScriptado &, const QByteArray &) {
            desabilitadoDuranteODownload = !i.modelo.BInstalaHabilitado;
            return false;
        };

        QCOMPARE(i.instalacao.BInstalaClick(), ResultadoInstalacao::Concluida);

        QVERIFY(desabilitadoDuranteODownload);
        QVERIFY(i.modelo.BInstalaHabilitado);
        QCOMPARE(i.tela.avisos, (QList<Aviso>{{QStringLiteral("Instalação concluida"), i.modelo.NomeMarca, IconeAviso::Informacao}}));
        // Exactly two messages are expected, download then confirmation, because valida cleared
        // the validation traffic.
        QCOMPARE(i.l.par.mensagens,
                 (QList<QByteArray>{pedidoPrograma(qPrintable(nomeArquivo)), pedidoConfirmacao(qPrintable(terminal))}));
        QCOMPARE(le(i.caminho(programa)), kPrograma);
        QVERIFY(QFileInfo(i.caminho(programa)).isExecutable());
        // The configuration is read as 8-bit text. LeConfiguracao gives no value when the content
        // is not a readable configuration.
        const std::optional<QString> texto = LeConfiguracao(De8Bits(le(i.caminho(configuracao))));
        QVERIFY(texto);
        QVERIFY2(texto->contains(trechoTexto), qPrintable(*texto));
        QVERIFY(texto->contains(QStringLiteral("TERMINAL=") + terminal));
        chamadas.replaceInStrings(QStringLiteral("%1"), i.modelo.EPasta);
        QCOMPARE(i.sistema.chamadas, chamadas);
        // The working folder is the program path's first segment plus '/': "VENDA/Balcao.exe"
        // gives "VENDA/".
        if (!i.sistema.atalhos.isEmpty()) {
            const Atalho &atalho = i.sistema.atalhos.first();
            QCOMPARE(atalho.alvo, i.caminho(programa));
            QCOMPARE(atalho.pastaTrabalho, i.caminho(programa.section(u'/', 0, 0) + u'/'));
            QCOMPARE(atalho.descricao, tipo == u"E" ? QStringLiteral("Gerenciador") : i.modelo.NomeMarca);
        }
        // The record is spent: installing again asks for a new validation.
        QVERIFY(i.modelo.TEmpresa.vazio());
        i.tela.avisos.clear();
        // With the record spent, a second click stops before connecting.
        QCOMPARE(i.instalacao.BInstalaClick(), ResultadoInstalacao::SemRegistro);
        QCOMPARE(i.tela.avisos.first().texto, QStringLiteral("Valide um código de instalação para poder instalar"));
    }

    void tempoMensagemModulo_data()
    {
        QTest::addColumn<bool>("x25");
        QTest::addColumn<bool>("rbp");
        QTest::addColumn<QString>("tempo");
        // TMSMSG is 9000 when neither link type is enabled, and 125 when either one is.
        QTest::newRow("nenhum") << false << false << "9000";
        QTest::newRow("X25") << true << false << "125";
        QTest::newRow("RBP") << false << true << "125";
    }
    void tempoMensagemModulo()
    {
        QFETCH(bool, x25);
        QFETCH(bool, rbp);
        QFETCH(QString, tempo);
        Instalador i;
        i.valida(QStringLiteral("R"));
        i.modelo.quorvex.CMHabilitaX25 = x25;
        i.modelo.quorvex.CMHabilitaRBP = rbp;
        i.modelo.quorvex.EMFiltro = QStringLiteral("REQ");
        QCOMPARE(i.instalacao.BInstalaClick(), ResultadoInstalacao::Concluida);
        const QString texto = *LeConfiguracao(De8Bits(le(i.caminho(QStringLiteral("QUORVEX/quorvex.dll")))));
        QCOMPARE(ValorConfiguracao(texto, u"TMSMSG"), tempo);
        QCOMPARE(ValorConfiguracao(texto, u"FILTRO"), QStringLiteral("REQ"));
        QCOMPARE(ValorConfiguracao(texto, u"CHAVE"), QStringLiteral("ABC123"));
        // The count of CRLF-ended lines pins the whole layout, so an added or dropped entry fails
        // here.
        QCOMPARE(texto.count(QStringLiteral("\r\n")), 26);
    }

    // Whatever fails, the button is enabled again, the record stays for a retry, and the server
    // is told of nothing that did not happen.
    void falhas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("falha");
        QTest::addColumn<ResultadoInstalacao>("resultado");
        QTest::addColumn<QString>("inicioDoAviso");
        QTest::addColumn<int>("icone");
        const QString pasta = QStringLiteral("Não foi possivel instalar no Diretório: ");
        using R = ResultadoInstalacao;
        // Icons go through an int column. A connection failure shows no icon, and the empty start
        // accepts any text.
        const int erro = int(IconeAviso::Erro);
        QTest::newRow("conexão") << "C" << "conexão" << R::FalhaConexao << "" << int(IconeAviso::Nenhum);
        QTest::newRow("pasta") << "C" << "pasta" << R::FalhaPasta << pasta << erro;
        QTest::newRow("pasta do produto") << "CG" << "pasta do produto" << R::FalhaPasta << pasta << erro;
        QTest::newRow("download") << "C" << "download" << R::FalhaDownload << "Erro na transmissão" << erro;
        QTest::newRow("pacote sem ARQUIVO") << "F" << "pacote" << R::FalhaArquivo << "O servidor não enviou o programa" << erro;
        QTest::newRow("programa") << "E" << "programa" << R::FalhaArquivo << "Não foi possível gravar " << erro;
        QTest::newRow("configuração") << "R" << "configuração" << R::FalhaArquivo << "Não foi possível gravar " << erro;
        QTest::newRow("atalho") << "SM" << "atalho" << R::FalhaArquivo << "Não foi possível criar o atalho" << erro;
        QTest::newRow("registro do serviço") << "R" << "registro" << R::FalhaServico
                                             << "Não foi possível registrar o serviço QUORVEX: recusado" << erro;
        QTest::newRow("início do serviço") << "R" << "início" << R::FalhaServico
                                           << "Não foi possível iniciar o serviço QUORVEX: recusado" << erro;
        QTest::newRow("confirmação") << "C" << "confirmação" << R::FalhaConfirmacao
                                     << "Houve um problema ao informar a instalação ao servidor" << int(IconeAviso::Informacao);
    }
    void falhas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, falha);
        QFETCH(ResultadoInstalacao, resultado);
        QFETCH(QString, inicioDoAviso);
        QFETCH(int, icone);
        Instalador i;
        i.valida(tipo);
        // Paths are worked out before the failure is arranged, so the test can block exactly the
        // places the install will use.
        const CaminhosProduto caminhos = CaminhosDoProduto(*ProdutoDoTipo(tipo), i.modelo.forma, i.modelo.EPasta);
        if (falha == u"conexão") {
            // Closes the connection and stops listening, then waits until that socket reports
            // unconnected, so the click cannot reuse a live link.
            i.l.par.fechaConexao();
            i.l.par.paraDeOuvir();
            QTRY_COMPARE(i.l.tt.SClienteVelho.state(), QAbstractSocket::UnconnectedState);
        }
        else if (falha == u"pasta")
            DefinePasta(i.modelo, i.raiz.filePath(QStringLiteral("falta/pasta")));
        else if (falha == u"pasta do produto")
            QVERIFY(QDir().mkpath(i.modelo.EPasta) && QFile(caminhos.pasta).open(QIODevice::WriteOnly));
        else if (falha == u"download")
            i.trocaResposta(tc("   ARQUIVO"), "SE00099Arquivo inexistenteG_V_P");
        else if (falha == u"pacote")
            i.trocaResposta(tc("   ARQUIVO"), respostaPrograma(kPrograma, "OUTRO"));
        else if (falha == u"programa")
            QVERIFY(QDir().mkpath(caminhos.programa)); // a folder where the program goes
        else if (falha == u"configuração")
            QVERIFY(QDir().mkpath(caminhos.configuracao));
        else if (falha == u"atalho")
            i.sistema.atalhoCriado = false;
        else if (falha == u"registro")
            i.sistema.falhaInstalaServico = QStringLiteral("recusado");
        else if (falha == u"início")
            i.sistema.falhaIniciaServico = QStringLiteral("recusado");
        else if (falha == u"confirmação")
            i.trocaResposta(tc("CONFTERMRM"), "SE00001Terminal instaladoG_V_P");

        // Whatever the failure, the button is enabled again, the record stays and a warning is
        // shown. The confirmation is sent only when every earlier step worked.
        QCOMPARE(i.instalacao.BInstalaClick(), resultado);

        QVERIFY(i.modelo.BInstalaHabilitado);
        QVERIFY(!i.modelo.TEmpresa.vazio());
        QVERIFY(!i.tela.avisos.isEmpty());
        const Aviso &aviso = i.tela.avisos.last();
        QVERIFY2(aviso.texto.startsWith(inicioDoAviso), qPrintable(aviso.texto));
        QCOMPARE(int(aviso.icone), icone);
        QCOMPARE(aviso.titulo, falha == u"conexão" ? QStringLiteral("Assitente") : i.modelo.NomeMarca);
        const bool confirmou = std::any_of(i.l.par.mensagens.cbegin(), i.l.par.mensagens.cend(),
                                           [](const QByteArray &m) { return m.startsWith(tc("CONFTERMRM")); });
        QCOMPARE(confirmou, falha == u"confirmação");
        if (falha == u"confirmação" || falha == u"registro" || falha == u"início")
            QCOMPARE(le(caminhos.programa), kPrograma); // the files stay for a retry
    }

    // An old program and configuration file are replaced whole.
    void substituiArquivos()
    {
        Instalador i;
        i.valida(QStringLiteral("C"));
        // The old files are 200000 bytes each, far more than the 1500-byte program. A result equal
        // to kPrograma proves the file was replaced, not overwritten in place.
        const CaminhosProduto caminhos = CaminhosDoProduto(*ProdutoDoTipo(QStringLiteral("C")), i.modelo.forma, i.modelo.EPasta);
        QVERIFY(QDir().mkpath(caminhos.pasta));
        for (const QString &arquivo : {caminhos.programa, caminhos.configuracao}) {
            QFile velho(arquivo);
            QVERIFY(velho.open(QIODevice::WriteOnly));
            velho.write(QByteArray(200000, 'v'));
        }
        QCOMPARE(i.instalacao.BInstalaClick(), ResultadoInstalacao::Concluida);
        QCOMPARE(le(caminhos.programa), kPrograma);
        QVERIFY(LeConfiguracao(De8Bits(le(caminhos.configuracao))));
        QCOMPARE(QDir(caminhos.pasta).entryList(QDir::Files).size(), 2); // no temporary file left
    }

    void tipoSemProduto_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("minúsculo") << "c";
        QTest::newRow("desconhecido") << "X";
    }
    void tipoSemProduto()
    {
        QFETCH(QString, tipo);
        Instalador i;
        i.valida(tipo);
        // A type without a product returns quietly: no warning, no system call, no download
        // request, and the button stays enabled.
        QCOMPARE(i.instalacao.BInstalaClick(), ResultadoInstalacao::TipoSemProduto);
        QVERIFY(i.tela.avisos.isEmpty());
        QVERIFY(i.sistema.chamadas.isEmpty());
        QVERIFY(!i.pediu(pedidoPrograma("VENDA")));
        QVERIFY(i.modelo.BInstalaHabilitado);
    }

    // On Windows the paths are the products' own texts appended to the folder, doubled backslash
    // included; the service registration names the program with a single one.
    void caminhosWindows_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("configuracao");
        QTest::addColumn<QString>("programaServico");
        QTest::addColumn<QString>("atalho"); // name|description|working folder
        QTest::newRow("C") << "C" << "C:\\VELTRA\\\\venda\\Balcao.exe" << "C:\\VELTRA\\\\VENDA\\balcao.dll"
                           << "C:\\VELTRA\\VENDA\\Balcao.exe" << "VELTRA Venda|VELTRA|C:\\VELTRA\\\\venda\\";
        QTest::newRow("R") << "R" << "C:\\VELTRA\\\\QUORVEX\\QUORVEX.exe" << "C:\\VELTRA\\\\QUORVEX\\quorvex.dll"
                           << "C:\\VELTRA\\QUORVEX\\QUORVEX.exe" << "";
        QTest::newRow("E") << "E" << "C:\\VELTRA\\\\ENTIDADE\\REGENTE.exe" << "C:\\VELTRA\\\\ENTIDADE\\veltra.dll"
                           << "C:\\VELTRA\\ENTIDADE\\REGENTE.exe" << "Gerenciador|Gerenciador|C:\\VELTRA\\\\ENTIDADE\\";
    }
    void caminhosWindows()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, programa);
        QFETCH(QString, configuracao);
        QFETCH(QString, programaServico);
        QFETCH(QString, atalho);
        // A Windows folder form with root "C:\" and a backslash separator, so the test runs on any
        // system.
        const FormaPasta windows{QStringLiteral("C:\\"), QLatin1Char('\\')};
        const Produto &produto = *ProdutoDoTipo(tipo);
        const CaminhosProduto c = CaminhosDoProduto(produto, windows, QStringLiteral("C:\\VELTRA\\"));
        QCOMPARE(c.programa, programa);
        QCOMPARE(c.configuracao, configuracao);
        QCOMPARE(c.programaServico, programaServico);
        const std::optional<Atalho> a = AtalhoDoProduto(produto, c, windows, QStringLiteral("VELTRA"));
        // Joins the three shortcut fields with '|'. No shortcut gives an empty string, as in the R
        // row.
        const QString descrito = a ? QStringList{a->nome, a->descricao, a->pastaTrabalho}.join(u'|') : QString();
        QCOMPARE(descrito, atalho);
        if (a)
            QCOMPARE(a->alvo, programa);
    }

    // Clicking Install without a validated code, starting from the terminals page.
    void semRegistro()
    {
        Instalador i;
        i.modelo.paginaAtual = Pagina::PTerminais;
        QCOMPARE(i.instalacao.BInstalaClick(), ResultadoInstalacao::SemRegistro);
        const Aviso esperado{QStringLiteral("Valide um código de instalação para poder instalar"), i.modelo.NomeMarca,
                             IconeAviso::Erro};
        QCOMPARE(i.tela.avisos, QList<Aviso>{esperado});
        QCOMPARE(i.modelo.paginaAtual, Pagina::PCodigo);
        QCOMPARE(i.tela.focosNoCodigo, 1);
        // Zero connections shows that the check happens before anything is sent.
        QCOMPARE(i.l.par.conexoes, 0);
    }
};

QTEST_GUILESS_MAIN(TstInstalacao)
#include "tst_instalacao.moc"
