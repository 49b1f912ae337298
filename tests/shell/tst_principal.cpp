// The main window with its real widgets against a scripted loopback server: start-up and the
// restart question, status bar, page navigation, the connection group and validation.

#include "JvWizard.h"
#include "Envelope.h"
#include "Log.h"
#include "ParScriptado.h"
#include "PlataformaGravada.h"
#include "Registros.h"
#include "ServicosGravados.h"
#include "TFPrincipal.h"
#include "Transmissao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The main window as the entry builds it, with the link after it, against a scripted peer.
struct Principal
{
    // The default arguments pass "2" as the first parameter, which the rows of primeiroParametro
    // show starts the window without the restart question and without a restart. Members are built
    // in declaration order, so pasta, par, plataforma and sistema already exist when janela and tt
    // take them.
    explicit Principal(const QStringList &argumentos = {QStringLiteral("assistente"), QStringLiteral("2")})
        : janela(plataforma, sistema, argumentos)
        , tt(janela, {janela.inicio().NumeroTerminal, janela.inicio().ChaveTerminal, pasta.path()})
    {
        // Logs go into the temporary folder. The destructor detaches them with an empty name
        // before pasta, a member, is destroyed with its files.
        DefineArquivoLog(pasta.filePath(QStringLiteral("logs.log")));
        // The link is attached only after the window exists, because tt itself is built from
        // janela and from janela.inicio().
        janela.usaLink(tt);
        // The port is cleared and typed key by key, as a user would do it, so the window's own
        // edit handling carries the scripted peer's port into the model.
        edit("EPorta")->clear();
        QTest::keyClicks(edit("EPorta"), QString::number(par.porta()));
    }
    ~Principal() { DefineArquivoLog(QString()); }

    // findChild looks widgets up by object name and returns null when none matches. A wrong name
    // therefore crashes at the call site rather than failing a comparison.
    QLineEdit *edit(const char *nome) const { return janela.findChild<QLineEdit *>(QLatin1String(nome)); }
    // The widget type defaults to QPushButton. Radio buttons and check boxes are looked up by
    // passing their type explicitly.
    template<typename W = QPushButton>
    W *botao(const char *nome) const { return janela.findChild<W *>(QLatin1String(nome)); }
    // The wizard's current index is cast straight to Pagina, so the page enum has to follow the
    // order of the wizard's pages.
    Pagina pagina() const { return Pagina(janela.JvWizard1()->paginaAtual()); }
    // QTest::mouseClick sends a real press and release at the widget's centre, so a disabled or
    // hidden button does not react, unlike QAbstractButton::click.
    void clica(QAbstractButton *b) const { QTest::mouseClick(b, Qt::LeftButton); }

    // Assigning aoReceber replaces any handler set earlier. Only messages that start with the
    // CONSTERMRM tag get the canned reply and a true result. Any other message makes the handler
    // return false without replying.
    void valida(const QString &codigo, const QByteArray &resposta)
    {
        par.aoReceber = [resposta](ParScriptado &p, const QByteArray &mensagem) {
            if (!mensagem.startsWith(tc("CONSTERMRM")))
                return false;
            p.responde(resposta);
            return true;
        };
        // The code is entered through the widget and the real BValidar button is clicked, so the
        // window validates exactly what the field holds.
        edit("ECodigo")->clear();
        QTest::keyClicks(edit("ECodigo"), codigo);
        clica(botao("BValidar"));
    }

    // Declaration order matters here: tt is built last because its constructor needs janela,
    // janela.inicio() and pasta.path().
    QTemporaryDir pasta;
    ParScriptado par;
    PlataformaGravada plataforma;
    ServicosGravados sistema;
    TFPrincipal janela;
    TT tt;
};

// The exact restart question, with a carriage return between its two sentences. primeiroParametro
// compares it whole, together with its title and its question icon.
const QString kPergunta = QStringLiteral("Deseja executar esse aplicativo com direitos administrativos\r"
                                         "Responda sim se estiver pretendendo instalar o Módulo Quorvex");

} // namespace

// Each private slot is one QtTest test function. A slot named X_data fills the rows that X then
// reads with QFETCH, one run per row.
class TstPrincipal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("ASSISTENTE_SERVIDOR", "127.0.0.1");
        qputenv("ASSISTENTE_SERVIDOR_PORTA80", "localhost");
        qputenv("ASSISTENTE_LINK1", "127.0.0.2");
        qputenv("ASSISTENTE_LINK2", "127.0.0.3");
    }

    // Columns: the first parameter (empty means none is given), the recorded answer to the
    // question, whether the recorded elevation succeeds, whether a question is expected, and the
    // argument a restart uses (empty means no restart). "1" restarts with "2" without asking. No
    // parameter, or "3", asks, and a yes restarts with "1".
    void primeiroParametro_data()
    {
        QTest::addColumn<QString>("parametro");
        QTest::addColumn<bool>("respostaSim");
        QTest::addColumn<bool>("elevacaoAceita");
        QTest::addColumn<bool>("pergunta");
        QTest::addColumn<QString>("reinicioCom");
        QTest::newRow("2: sem pergunta") << "2" << true << true << false << "";
        QTest::newRow("1: reinicia com 2") << "1" << false << true << false << "2";
        QTest::newRow("1, sem elevação: continua") << "1" << false << false << false << "2";
        QTest::newRow("nenhum, sim: reinicia com 1") << "" << true << true << true << "1";
        QTest::newRow("nenhum, sim, sem elevação: continua") << "" << true << false << true << "1";
        QTest::newRow("nenhum, não: continua") << "" << false << true << true << "";
        QTest::newRow("3 é como nenhum") << "3" << false << true << true << "";
    }
    // Builds the window directly instead of through Principal, because the argument list changes
    // per row and no link or peer is needed. The question and the restart both happen inside the
    // constructor.
    void primeiroParametro()
    {
        QFETCH(QString, parametro);
        QFETCH(bool, respostaSim);
        QFETCH(bool, elevacaoAceita);
        QFETCH(bool, pergunta);
        QFETCH(QString, reinicioCom);
        PlataformaGravada plataforma;
        plataforma.respostaSim = respostaSim;
        ServicosGravados sistema;
        sistema.elevacaoAceita = elevacaoAceita;
        QStringList argumentos{QStringLiteral("assistente")};
        if (!parametro.isEmpty())
            argumentos << parametro;
        TFPrincipal janela(plataforma, sistema, argumentos);

        QCOMPARE(janela.windowTitle(), QStringLiteral("Assistente  Versão:2.7"));
        QCOMPARE(janela.inicio().ChaveTerminal, QStringLiteral("KTRWMZ"));
        QCOMPARE(janela.inicio().NumeroTerminal, QStringLiteral("4890"));
        // A question is expected in the rows without "1" or "2", whatever the answer given to it.
        QCOMPARE(plataforma.perguntas.size(), pergunta ? 1 : 0);
        if (pergunta)
            QCOMPARE(plataforma.perguntas.first(), (Aviso{kPergunta, QStringLiteral("ZUZU Software"), IconeAviso::Pergunta}));
        // Without a restart, no service may have been called and the window must not be closing.
        if (reinicioCom.isEmpty()) {
            QVERIFY(sistema.chamadas.isEmpty());
            QVERIFY(!janela.encerrando());
            return;
        }
        // The restart is asked exactly once, with this executable's path and the new argument.
        // Elevation failing does not stop the attempt from being recorded.
        QCOMPARE(sistema.chamadas, QStringList{QStringLiteral("ExecutaComoAdministrador %1 %2")
                                                   .arg(QCoreApplication::applicationFilePath(), reinicioCom)});
        QCOMPARE(janela.encerrando(), elevacaoAceita);
        if (elevacaoAceita) {
            QVERIFY(plataforma.avisos.isEmpty());
            // Guard timer: if the window had not posted its quit, the loop would end after five
            // seconds with 99 and the comparison with 0 fails, instead of the test hanging.
            QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
            QCOMPARE(QCoreApplication::exec(), 0); // the posted quit ends the loop at once
        } else {
            // This instance goes on, and says why it was not restarted.
            QCOMPARE(plataforma.avisos.size(), 1);
            // With elevation refused the window keeps running and shows exactly one message
            // explaining the failed restart.
            QVERIFY(plataforma.avisos.first().texto.startsWith(QStringLiteral("Não foi possível reiniciar o assistente")));
        }
    }

    void inicioDaJanela()
    {
        Principal p;
        QCOMPARE(p.janela.textoPainel(0), QStringLiteral("hora"));
        QCOMPARE(p.janela.textoPainel(1), QStringLiteral("data"));
        QCOMPARE(p.janela.textoPainel(4), QStringLiteral("Off Line"));
        QCOMPARE(p.janela.Progresso()->value(), 0);
        QCOMPARE(p.pagina(), Pagina::JvWizardWelcomePage1);
        QVERIFY(!p.janela.JvWizard1()->botaoVoltar()->isEnabled());
        QCOMPARE(p.janela.JvWizard1()->botaoVoltar()->text(), QStringLiteral(" &Voltar"));
        QCOMPARE(p.janela.JvWizard1()->botaoProximo()->text(), QStringLiteral("&Próximo"));
        QCOMPARE(p.edit("EPasta")->text(), FormaPasta::doSistema().raiz);
        QCOMPARE(p.edit("ECodigo")->maxLength(), 10);
        QVERIFY(p.botao<QRadioButton>("RPadrao")->isChecked());
        QCOMPARE(p.edit("EIPServidor")->text(), QStringLiteral("127.0.0.1"));
        // The bottom bar: the status bar at full height on the left, the progress bar inset.
        p.janela.show();
        // The window must be exposed before its geometry and child sizes are final, otherwise the
        // centring and bar checks would read provisional values.
        QVERIFY(QTest::qWaitForWindowExposed(&p.janela));
        // Manhattan distance between the window centre and the centre of the available screen
        // area. An offset of (1,1) passes, (2,1) fails.
        const QPoint afastamento = p.janela.geometry().center() - p.janela.screen()->availableGeometry().center();
        QVERIFY2(afastamento.manhattanLength() <= 2, "the window stands in the centre of the desktop");
        const QWidget *status = p.janela.findChild<QWidget *>(QStringLiteral("Status"));
        const QWidget *barra = status->parentWidget();
        QCOMPARE(barra->height(), 23);
        // 506 pixels, or more where the font in use needs wider panels for their texts.
        QCOMPARE(status->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(status->height(), 23);
        QVERIFY(status->width() >= 506);
        // Each sampled panel's label must be wide enough for the widest text that panel shows. The
        // label is taken at the panel's index among the status bar's QLabel children.
        for (const auto &[painel, texto] : {std::pair{0, "00:00:00"}, {1, "00/00/0000"}, {4, "OFF-Line"}}) {
            const auto *rotulo = status->findChildren<QLabel *>().at(painel);
            QVERIFY(rotulo->contentsRect().width() >= rotulo->fontMetrics().horizontalAdvance(QLatin1String(texto)));
        }
        // The progress bar starts 5 pixels right of the status bar, leaves 5 pixels on the right
        // and 4 above and below. Example: a 506-pixel status bar puts its left edge at 511, and
        // its height is 23 − 8 = 15.
        const QRect progresso = p.janela.Progresso()->geometry();
        QCOMPARE(progresso.left(), status->width() + 5);
        QCOMPARE(barra->width() - 1 - progresso.right(), 5);
        QCOMPARE(progresso.top(), 4);
        QCOMPARE(progresso.height(), 23 - 8);
        // The clock ticks asynchronously, so the first real time is polled for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(p.janela.textoPainel(0) != u"hora", 5000);
        QVERIFY(p.janela.textoPainel(1).contains(u'/'));
    }

    // Two Nexts from the welcome page reach PTerminais, with Next then disabled. Back returns to
    // the code page.
    void navegacaoPelosBotoesEPelaRota()
    {
        Principal p;
        JvWizard *w = p.janela.JvWizard1();
        p.clica(w->botaoProximo());
        QCOMPARE(p.pagina(), Pagina::PCodigo);
        p.clica(w->botaoProximo());
        QCOMPARE(p.pagina(), Pagina::PTerminais); // disabled record and module pages skipped
        QVERIFY(!w->botaoProximo()->isEnabled());
        p.clica(w->botaoVoltar());
        QCOMPARE(p.pagina(), Pagina::PCodigo);

        // Rows of the route list are indexed by Pagina values. A click lands at the centre of the
        // row's visual rectangle, which only holds real coordinates once the wizard is shown.
        auto *rota = w->findChild<QListWidget *>(QStringLiteral("rota"));
        auto clicaNaRota = [&](int linha) {
            QTest::mouseClick(rota->viewport(), Qt::LeftButton, {}, rota->visualItemRect(rota->item(linha)).center());
        };
        w->show();
        // Clicking the firm's row while no firm has been validated leaves the wizard on the code
        // page. The welcome row, in contrast, is always reachable.
        clicaNaRota(int(Pagina::PFirma));
        QCOMPARE(p.pagina(), Pagina::PCodigo);
        clicaNaRota(int(Pagina::JvWizardWelcomePage1));
        QCOMPARE(p.pagina(), Pagina::JvWizardWelcomePage1);
    }

    // The Sair button hides the main window; the test checks visibility only.
    void sairFechaAJanela()
    {
        Principal p;
        p.janela.show();
        QVERIFY(p.janela.isVisible());
        p.clica(p.janela.JvWizard1()->botaoSair());
        QVERIFY(!p.janela.isVisible());
    }

    // Columns: the radio button's object name and the server address and port its choice writes
    // into EIPServidor and EPorta.
    void botoesDeLink_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("porta");
        QTest::newRow("Porta 80") << "R80" << "localhost" << "80";
        QTest::newRow("Link 1") << "RLink1" << "127.0.0.2" << "21027";
        QTest::newRow("Link 2") << "RLink2" << "127.0.0.3" << "21027";
    }
    // A validation first opens SClienteVelho. Choosing another link drops that connection and
    // rewrites the fields. RPadrao then restores 21027, not the scripted peer's port typed by
    // Principal.
    void botoesDeLink()
    {
        QFETCH(QString, radio);
        QFETCH(QString, host);
        QFETCH(QString, porta);
        Principal p;
        p.valida(QStringLiteral("1/1"), respostaRegistro(registroFirma(QStringLiteral("F"))));
        QCOMPARE(p.tt.SClienteVelho.state(), QAbstractSocket::ConnectedState);

        p.botao<QRadioButton>(qPrintable(radio))->click();
        QCOMPARE(p.tt.SClienteVelho.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(p.edit("EIPServidor")->text(), host);
        QCOMPARE(p.edit("EPorta")->text(), porta);
        QVERIFY(!p.botao<QRadioButton>("RPadrao")->isChecked());

        p.botao<QRadioButton>("RPadrao")->click();
        QCOMPARE(p.edit("EIPServidor")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(p.edit("EPorta")->text(), QStringLiteral("21027"));
    }

    // Columns: the server port (empty keeps the peer's port), the proxy, the proxy port, and the
    // expected text and title prefix of the single message. The word "fechada" is typed as
    // portaFechada(). A proxy without a port still tests the server. A proxy with a port tests the
    // proxy.
    void botaoTeste_data()
    {
        QTest::addColumn<QString>("porta");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("portaProxy");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("servidor aceita") << "" << "" << "" << "Conectado com exito" << "Orbita Teste de Conexão";
        QTest::newRow("proxy sem porta testa o servidor") << "" << "127.0.0.9" << "" << "Conectado com exito"
                                                          << "Orbita Teste de Conexão";
        QTest::newRow("proxy com porta testa o proxy") << "" << "127.0.0.1" << "fechada" << "Houve um erro na conexão"
                                                       << "Orbita Erro nº ";
        QTest::newRow("servidor recusa") << "fechada" << "" << "" << "Houve um erro na conexão" << "Orbita Erro nº ";
        QTest::newRow("porta que não é número") << "8o" << "" << "" << "'8o' não é um valor inteiro válido" << "";
    }
    // Clicks the connection test button and waits up to ten seconds for its single message.
    // Afterwards TesteConexao must be cleared, and the peer must have received no message at all.
    void botaoTeste()
    {
        QFETCH(QString, porta);
        QFETCH(QString, proxy);
        QFETCH(QString, portaProxy);
        QFETCH(QString, texto);
        QFETCH(QString, titulo);
        Principal p;
        auto digita = [&](const char *campo, const QString &valor) {
            p.edit(campo)->clear();
            QTest::keyClicks(p.edit(campo), valor == u"fechada" ? portaFechada() : valor);
        };
        // Only a given port is retyped. Otherwise the field keeps the scripted peer's port typed
        // in Principal's constructor.
        if (!porta.isEmpty())
            digita("EPorta", porta);
        digita("EProxy", proxy);
        digita("EPortaProxy", portaProxy);

        p.clica(p.botao("JvXPButton1"));
        QTRY_COMPARE_WITH_TIMEOUT(p.plataforma.avisos.size(), 1, 10000);
        const Aviso &aviso = p.plataforma.avisos.first();
        QCOMPARE(aviso.texto, texto);
        if (titulo.isEmpty())
            QVERIFY(aviso.titulo.isNull()); // the platform's default caption
        else
            QVERIFY2(aviso.titulo.startsWith(titulo), qPrintable(aviso.titulo));
        QVERIFY(!p.tt.sessao.TesteConexao); // the next connection is a real one again
        QCOMPARE(p.par.mensagens.size(), 0);  // a test never logs on
    }

    // Columns: the record reply, the page it should open, whether it is a module terminal, and a
    // field with its masked display. An 11-digit CPF shows as 123.456.789-01. A 10-digit one
    // leaves the mask's first slot blank: _12.345.678-90. An 8-digit phone leaves the area code as
    // (__).
    void validacaoMostraORegistro_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<bool>("modulo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("C") << respostaRegistro(registroCredenciado(QStringLiteral("C"))) << int(Pagina::PCredenciado)
                           << false << "ECNPJ" << "12.345.678/0001-90";
        QTest::newRow("CG") << respostaRegistro(registroCredenciado(QStringLiteral("CG"), QStringLiteral("S"),
                                                                    QStringLiteral("12345678901")))
                            << int(Pagina::PCredenciado) << false << "ECNPJ" << "123.456.789-01";
        QTest::newRow("R") << respostaRegistro(registroCredenciado(QStringLiteral("R"))) << int(Pagina::PCredenciado)
                           << true << "ECEP" << "01.234-567";
        // Index 10 of the record is FONE; it is replaced by a number without an area code.
        CamposRegistro semDdd = registroCredenciado(QStringLiteral("C"));
        semDdd[10] = {"FONE", QStringLiteral("32345678")};
        QTest::newRow("C, fone sem DDD") << respostaRegistro(semDdd) << int(Pagina::PCredenciado) << false << "EFone"
                                         << "(__)3234-5678";
        QTest::newRow("F") << respostaRegistro(registroFirma(QStringLiteral("F"))) << int(Pagina::PFirma) << false
                           << "FECnpj" << "123.456.789-01";
        QTest::newRow("F, CPF de 10") << respostaRegistro(registroFirma(QStringLiteral("F"), QStringLiteral("1234567890")))
                                      << int(Pagina::PFirma) << false << "FECnpj" << "_12.345.678-90";
        QTest::newRow("E") << respostaRegistro(registroFirma(QStringLiteral("E"))) << int(Pagina::PFirma) << false
                           << "FEFone" << "(11)4000-1000";
        QTest::newRow("SM") << respostaRegistro(registroFirma(QStringLiteral("SM"))) << int(Pagina::PFirma) << false
                            << "FEEMail" << "rh@alfa.example";
    }
    // After a successful validation the code request reaches the peer, no message is shown,
    // BValidar is enabled again and the status panel reads ON-Line.
    void validacaoMostraORegistro()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(int, pagina);
        QFETCH(bool, modulo);
        QFETCH(QString, campo);
        QFETCH(QString, mostrado);
        Principal p;
        p.valida(QStringLiteral("5874/96574"), resposta);

        QVERIFY(p.par.mensagens.contains(pedidoDoCodigo(QStringLiteral("5874/96574"))));
        QVERIFY(p.plataforma.avisos.isEmpty());
        QCOMPARE(int(p.pagina()), pagina);
        QVERIFY(p.botao("BValidar")->isEnabled());
        QCOMPARE(p.edit(qPrintable(campo))->displayText(), mostrado);
        QCOMPARE(p.janela.textoPainel(4), QStringLiteral("ON-Line"));
        // Next from the record page: the module page only for a module terminal, then the folder.
        p.clica(p.janela.JvWizard1()->botaoProximo());
        QCOMPARE(p.pagina(), modulo ? Pagina::PQuorvex : Pagina::PTerminais);
        if (modulo) {
            QCOMPARE(p.edit("EMFiltro")->text(), QStringLiteral("PDV"));
            QVERIFY(p.botao<QCheckBox>("CMHabilitaServico")->isChecked());
        }
        // A merchant's record also moves the install folder to the brand's folder under the system
        // root.
        if (pagina == int(Pagina::PCredenciado))
            QCOMPARE(p.edit("EPasta")->text(), FormaPasta::doSistema().pastaDaMarca(QStringLiteral("VELTRA")));
    }

    // Cases: 0 sends an empty code; 1 clears the record's first field; 2 points EPorta at a closed
    // port; 3 puts "Z" in the record's second field. An empty text means the wizard itself shows
    // no message.
    void validacaoRecusada_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("texto");
        QTest::newRow("código vazio") << "" << 0 << "Digite o código para prosseguir com a instalação";
        QTest::newRow("código inválido") << "9/9" << 1 << "O código é inválido verifique se digitou corretamente";
        QTest::newRow("conexão recusada") << "9/9" << 2 << "ERRO NA CONEXÃO:";
        QTest::newRow("CADASTRO desconhecido") << "9/9" << 3 << "";
    }
    // The window is shown and made active so the later focus check sees real keyboard focus.
    void validacaoRecusada()
    {
        QFETCH(QString, codigo);
        QFETCH(int, caso);
        QFETCH(QString, texto);
        Principal p;
        p.janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&p.janela));
        p.clica(p.janela.JvWizard1()->botaoProximo());
        CamposRegistro registro = registroCredenciado(QStringLiteral("C"));
        if (caso == 1)
            registro[0].second.clear();
        if (caso == 2) {
            p.edit("EPorta")->clear();
            QTest::keyClicks(p.edit("EPorta"), portaFechada());
        }
        if (caso == 3)
            registro[1].second = QStringLiteral("Z");
        p.valida(codigo, respostaRegistro(registro));

        QCOMPARE(p.pagina(), Pagina::PCodigo);
        QVERIFY(p.botao("BValidar")->isEnabled());
        // Messages titled "Orbita…", the connection errors seen in botaoTeste, are left out. Only
        // the wizard's own messages are counted.
        QList<Aviso> doAssistente;
        for (const Aviso &a : std::as_const(p.plataforma.avisos)) {
            if (!a.titulo.startsWith(u"Orbita"))
                doAssistente << a;
        }
        QCOMPARE(doAssistente.size(), texto.isEmpty() ? 0 : 1);
        if (!texto.isEmpty())
            QVERIFY2(doAssistente.first().texto.startsWith(texto), qPrintable(doAssistente.first().texto));
        auto *rota = p.janela.JvWizard1()->findChild<QListWidget *>(QStringLiteral("rota"));
        // A refused validation leaves the merchant's route entry disabled, so that page cannot be
        // reached by clicking.
        QVERIFY(!(rota->item(int(Pagina::PCredenciado))->flags() & Qt::ItemIsEnabled));

        // What the user types next goes into the code, replacing it, and nowhere else.
        QCOMPARE(QApplication::focusWidget(), p.edit("ECodigo"));
        // Typing into whatever has focus must yield exactly the new code in ECodigo and leave the
        // server address unchanged.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5874/96574"));
        QCOMPARE(p.edit("ECodigo")->text(), QStringLiteral("5874/96574"));
        QCOMPARE(p.edit("EIPServidor")->text(), QStringLiteral("127.0.0.1"));
    }

    // Both password fields must echo asterisks.
    void senhasMostramAsteriscos_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::newRow("proxy") << "ESenhaProxy";
        QTest::newRow("módulo") << "EMSenha";
    }
    // Three typed characters must display as three asterisks.
    void senhasMostramAsteriscos()
    {
        QFETCH(QString, campo);
        Principal p;
        QLineEdit *senha = p.edit(qPrintable(campo));
        senha->setText(QStringLiteral("abc"));
        QCOMPARE(senha->displayText(), QStringLiteral("***"));
    }

    // What the user types lands in the model: upper case where the page says so, masked
    // fields without their fixed characters.
    // What the program puts into a field is shown whole, in the field's letter case, from its
    // beginning; the typing limit holds for what the user types.
    void valoresDoRegistro()
    {
        // The company name is 58 characters long, beyond 50. Set by the program, it is shown
        // whole, upper-cased and with the cursor at 0, so its beginning is visible. Typing at the
        // end adds nothing.
        Principal p;
        p.janela.show();
        CamposRegistro registro = registroCredenciado(QStringLiteral("C"));
        const QString razao = QStringLiteral("Drogaria São João de Contagem e Região Metropolitana Ltda.");
        QVERIFY(razao.size() > 50);
        registro[6].second = razao;                             // RAZAO
        registro[10].second = QStringLiteral("(31) 98812-3344"); // FONE, a mobile number
        p.valida(QStringLiteral("5874/96574"), respostaRegistro(registro));
        QCOMPARE(p.pagina(), Pagina::PCredenciado);

        QLineEdit *ERazao = p.edit("ERazao");
        QCOMPARE(ERazao->text(), razao.toUpper());
        QCOMPARE(ERazao->cursorPosition(), 0);
        QCOMPARE(p.janela.modelo().credenciado.ERazao, razao.toUpper());
        // A mobile number with nine local digits keeps all of them in the phone mask.
        QCOMPARE(p.edit("EFone")->displayText(), QStringLiteral("(31)98812-3344"));
        ERazao->end(false);
        QTest::keyClicks(ERazao, QStringLiteral("X"));
        QCOMPARE(ERazao->text(), razao.toUpper()); // no room to type more
        // After one Backspace only the X of "XY" is taken: 57 + 1 = 58 characters, as long as
        // before.
        QTest::keyClick(ERazao, Qt::Key_Backspace);
        QTest::keyClicks(ERazao, QStringLiteral("XY"));
        QCOMPARE(ERazao->text(), razao.toUpper().chopped(1) + u'X');
    }

    // From the code to "Instalação concluida" through the widgets: the button is disabled while the
    // program downloads, and the program lands under the brand's default folder.
    void instalacaoPelaJanela()
    {
        // HOME points at a temporary folder so the brand folder is created under it. The inner
        // block destroys Principal before HOME is restored.
        QTemporaryDir casa;
        const QByteArray casaAntes = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(casa.path()));
        {
            Principal p;
            // The explicit length keeps the embedded NUL: the 17 characters of "programa de venda"
            // plus the 0x00 and 0xff bytes make 19, which the installed file must match byte for
            // byte.
            const QByteArray programa("programa de venda\x00\xff", 19);
            p.par.quandoComecar(tc("   ARQUIVO"), respostaSC({{QStringLiteral("ARQUIVO"), TipoCampo::Blob, 0, 0}}, {{programa}}));
            p.par.quandoComecar(tc("CONFTERMRM"), "SI00000 G_V_P");
            p.valida(QStringLiteral("5874/96574"), respostaRegistro(registroCredenciado(QStringLiteral("C"))));
            QCOMPARE(p.pagina(), Pagina::PCredenciado);
            p.clica(p.janela.JvWizard1()->botaoProximo());
            QCOMPARE(p.pagina(), Pagina::PTerminais);
            QCOMPARE(p.edit("EPasta")->text(), casa.path() + QStringLiteral("/VELTRA/"));
            bool desabilitado = false;
            // Observer only: it records whether BInstala was disabled when the download request
            // arrived. It returns false and sends nothing, so the replies scripted with
            // quandoComecar are the ones used.
            p.par.aoReceber = [&](ParScriptado &, const QByteArray &mensagem) {
                if (mensagem.startsWith(tc("   ARQUIVO")))
                    desabilitado = !p.botao("BInstala")->isEnabled();
                return false;
            };

            p.clica(p.botao("BInstala"));

            QVERIFY(desabilitado);
            QVERIFY(p.botao("BInstala")->isEnabled());
            QCOMPARE(p.plataforma.avisos,
                     QList<Aviso>{(Aviso{QStringLiteral("Instalação concluida"), QStringLiteral("VELTRA"), IconeAviso::Informacao})});
            QFile instalado(casa.filePath(QStringLiteral("VELTRA/VENDA/Balcao.exe")));
            QVERIFY(instalado.open(QIODevice::ReadOnly));
            QCOMPARE(instalado.readAll(), programa);
            // Exactly one shortcut is created, for the brand's Venda program.
            QCOMPARE(p.sistema.chamadas, QStringList{QStringLiteral("criaAtalho VELTRA Venda")});
        }
        qputenv("HOME", casaAntes);
    }

    // The module page's button and layout box act on the widgets.
    void paginaDoModulo()
    {
        // An old module file with only FILTRO and CX25 is written, encoded to Latin-1 through
        // GravaConfiguracao.
        QTemporaryDir pasta;
        const QString antigo = pasta.filePath(QStringLiteral("antigo.dll"));
        QFile arquivo(antigo);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(GravaConfiguracao(u"FILTRO=REQ=FILTRO\r\nCX25=True=CX25\r\n").toLatin1());
        arquivo.close();
        Principal p;
        p.valida(QStringLiteral("7713/20950"), respostaRegistro(registroCredenciado(QStringLiteral("R"))));
        // Jumps to the module page through the model and camposMudaram instead of the wizard's
        // buttons.
        p.janela.modelo().paginaAtual = Pagina::PQuorvex;
        p.janela.camposMudaram();
        p.edit("EMArquivoAntigo")->clear();
        QTest::keyClicks(p.edit("EMArquivoAntigo"), antigo);
        // Recovery must read the old file silently, filling EMFiltro with REQ and checking X25.
        p.clica(p.botao("BMRecupera"));
        QVERIFY(p.plataforma.avisos.isEmpty());
        QCOMPARE(p.edit("EMFiltro")->text(), QStringLiteral("REQ"));
        QVERIFY(p.botao<QCheckBox>("CMHabilitaX25")->isChecked());

        auto *layout = p.janela.findChild<QComboBox *>(QStringLiteral("EMLayoutSocket"));
        layout->show();
        // Choosing the last layout also changes the listening port to 6500.
        QTest::keyClick(layout, Qt::Key_End); // the user picks the last item, "ECD 2000"
        QCOMPARE(layout->currentText(), QStringLiteral("ECD 2000"));
        QCOMPARE(p.janela.findChild<QSpinBox *>(QStringLiteral("EMPortaEscuta"))->value(), 6500);
    }

    // Typed company names are upper-cased in both the field and the model. The phone's model value
    // keeps only the typed digits, "2199", without mask characters. The proxy is lower-cased.
    void edicaoDoUsuarioNoModelo()
    {
        Principal p;
        p.valida(QStringLiteral("1/1"), respostaRegistro(registroCredenciado(QStringLiteral("C"))));
        QLineEdit *razao = p.edit("ERazao");
        razao->clear();
        QTest::keyClicks(razao, QStringLiteral("padaria"));
        QCOMPARE(razao->text(), QStringLiteral("PADARIA"));
        QCOMPARE(p.janela.modelo().credenciado.ERazao, QStringLiteral("PADARIA"));

        QLineEdit *fone = p.edit("EFone");
        fone->selectAll();
        QTest::keyClick(fone, Qt::Key_Delete);
        fone->setCursorPosition(0);
        QTest::keyClicks(fone, QStringLiteral("2199"));
        QCOMPARE(p.janela.modelo().credenciado.EFone.texto, QStringLiteral("2199"));

        QLineEdit *proxy = p.edit("EProxy");
        QTest::keyClicks(proxy, QStringLiteral("Proxy.Local"));
        QCOMPARE(p.janela.modelo().conexao.EProxy, QStringLiteral("proxy.local"));
    }
};

// QTEST_MAIN creates the QApplication and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstPrincipal)
#include "tst_principal.moc"
