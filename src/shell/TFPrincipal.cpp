/*
 * Main window of the installation wizard. It builds the JvWizard pages and a bottom bar with
 * status panels and a progress bar, and routes every wizard and button signal to the model or to
 * helper objects. Navigation follows one cycle: a handler asks m_modelo to change, and only when
 * the model reports a change does camposMudaram copy the model back into the widgets and the
 * wizard. The validation, connection and installation helpers exist only after usaLink, so their
 * buttons do nothing before it. At start-up FormCreate may relaunch the program with administrator
 * rights and end this instance.
 */
#include "TFPrincipal.h"

#include "JvWizard.h"
#include "Plataforma.h"
#include "Transmissao.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

TFPrincipal::TFPrincipal(Plataforma &plataforma, ServicosSistema &sistema, const QStringList &argumentos,
                         QWidget *parent)
    : QMainWindow(parent)
    , m_plataforma(plataforma)
    , m_sistema(sistema)
    , m_modelo(EnderecosServidor::doAmbiente(), FormaPasta::doSistema())
    , m_espelho(this)
    , m_paginas(m_modelo, m_espelho)
    , m_paginaQuorvex(m_modelo, *this)
    , m_wizard(new JvWizard)
    , m_status(new QStatusBar)
    , m_progresso(new QProgressBar)
{
    setObjectName(QStringLiteral("FPrincipal"));
    // Tahoma 8 is set on the window, so child widgets without a font of their own inherit it.
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPointSize(8);
    setFont(fonte);

    // Pages are added in the order of the Pagina values, which the handlers cast to and from the
    // wizard's page indices.
    m_wizard->acrescentaPagina(m_paginas.JvWizardWelcomePage1, QStringLiteral("Bem vindo ao sistema de instalação"),
                               QStringLiteral("Este Assistente irá ajudar a instalar e configurado os terminais de Vendas ou "
                                              "de Empresas para acesso o Convênios."),
                               JvWizard::Cabecalho::BoasVindas);
    m_wizard->acrescentaPagina(m_paginas.PCodigo, QStringLiteral("Código de instalação"),
                               QStringLiteral("O código de instalação é fornecido por um de nossos representantes e é válido "
                                              "somente para um terminal (Ele não irá funcionar para uma segunda instalação)"),
                               JvWizard::Cabecalho::Padrao);
    m_wizard->acrescentaPagina(m_paginas.PCredenciado, QStringLiteral("Confira as informações"), {}, JvWizard::Cabecalho::Compacto);
    m_wizard->acrescentaPagina(m_paginas.PFirma, QStringLiteral("Confira as informações"), {}, JvWizard::Cabecalho::Compacto);
    m_wizard->acrescentaPagina(m_paginas.PQuorvex, QStringLiteral("Módulo Quorvex"), {}, JvWizard::Cabecalho::Compacto);
    m_wizard->acrescentaPagina(m_paginas.PTerminais, QStringLiteral("Local de Instalação"), {}, JvWizard::Cabecalho::Compacto);

    connect(m_wizard, &JvWizard::proximoClicado, this, [this] {
        // avanca, volta and vaiPara return whether the model moved; only then are the widgets
        // refreshed.
        if (m_modelo.avanca())
            camposMudaram();
    });
    connect(m_wizard, &JvWizard::voltarClicado, this, [this] {
        if (m_modelo.volta())
            camposMudaram();
    });
    connect(m_wizard, &JvWizard::rotaClicada, this, [this](int pagina) {
        if (m_modelo.vaiPara(static_cast<Pagina>(pagina)))
            camposMudaram();
    });
    connect(m_wizard, &JvWizard::sairClicado, this, &TFPrincipal::JvWizard1CancelButtonClick);
    connect(m_paginas.BValidar, &QPushButton::clicked, this, &TFPrincipal::BValidarClick);
    connect(m_paginas.BPasta, &QToolButton::clicked, this, &TFPrincipal::EPastaEscolhe);
    connect(m_paginas.BInstala, &QPushButton::clicked, this, &TFPrincipal::BInstalaClick);
    connect(m_paginas.BMRecupera, &QPushButton::clicked, this, [this] { m_paginaQuorvex.BMRecuperaClick(); });
    // Only the user's pick runs the handler (after the mirror has put it into the model).
    connect(m_paginas.EMLayoutSocket, &QComboBox::activated, this, [this] { m_paginaQuorvex.EMLayoutSocketChange(); });

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *moldura = new QVBoxLayout;
    moldura->setContentsMargins(3, 3, 3, 3);
    moldura->addWidget(m_wizard);
    layout->addLayout(moldura, 1);
    layout->addWidget(barraInferior());
    setCentralWidget(central);
    // About 670 by 470, or what the content needs, in the centre of the desktop.
    resize(QSize(670, 470).expandedTo(minimumSizeHint()));
    // The resulting size is centred on the available area of the window's screen.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));

    THora.setInterval(1000);
    connect(&THora, &QTimer::timeout, this, &TFPrincipal::THoraTimer);
    // Until the first tick, one second later, the clock panels show their placeholder labels hora
    // and data.
    THora.start();

    // Runs before FormCreate so the widgets already reflect the model when the administrator
    // question appears.
    camposMudaram();
    FormCreate(argumentos);
}

TFPrincipal::~TFPrincipal() = default;

QWidget *TFPrincipal::barraInferior()
{
    auto *barra = new QWidget;
    barra->setFixedHeight(23);
    auto *layout = new QHBoxLayout(barra);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setSizeGripEnabled(false);
    // Each panel keeps its width unless the font in use cannot fit the widest text it shows there;
    // the status bar grows by as much.
    const struct { const char *texto; int largura; const char *maisLargo; } paineis[] = {
        {"hora", 80, "00:00:00"}, {"data", 80, "00/00/0000"}, {"", 0, ""}, {"", 290, ""}, {"Off Line", 50, "OFF-Line"}};
    int crescimento = 0;
    for (const auto &p : paineis) {
        auto *painel = new QLabel(QString::fromLatin1(p.texto));
        painel->setAlignment(Qt::AlignCenter);
        painel->setFrameShape(QFrame::Panel);
        painel->setFrameShadow(QFrame::Sunken);
        // Example: if 00:00:00 advances 76 pixels and the frame is 2 wide, the need is 76 + 4 + 4
        // = 84, so the panel takes 84 and the status bar grows by 4.
        const int necessaria = p.largura > 0 ? painel->fontMetrics().horizontalAdvance(QString::fromLatin1(p.maisLargo))
                                                   + 2 * painel->frameWidth() + 4
                                             : 0;
        const int largura = qMax(p.largura, necessaria);
        crescimento += largura - p.largura;
        painel->setFixedWidth(largura);
        painel->setVisible(p.largura > 0);
        m_status->addWidget(painel);
        m_paineis.append(painel);
    }
    // 506 is the bar's base width; any panel that had to widen adds its extra pixels to it.
    m_status->setFixedWidth(506 + crescimento);
    m_progresso->setObjectName(QStringLiteral("Progresso"));
    m_progresso->setTextVisible(false);
    m_progresso->setValue(0);
    layout->addWidget(m_status);
    // Only the progress bar keeps off the edges: 5 pixels from the sides, 4 from top and bottom.
    auto *margemProgresso = new QHBoxLayout;
    margemProgresso->setContentsMargins(5, 4, 5, 4);
    margemProgresso->addWidget(m_progresso);
    layout->addLayout(margemProgresso, 1);
    return barra;
}

void TFPrincipal::FormCreate(const QStringList &argumentos)
{
    m_inicio = InicioSessao{};
    setWindowTitle(TituloJanela(m_modelo.NomeMarca));

    // Argument 2 ends the check, and 1 relaunches once more passing 2. Anything else, including no
    // argument, asks the user first.
    const QString parametro = argumentos.value(1);
    if (parametro == u"2")
        return;
    if (parametro == u"1") {
        reiniciaComoAdministrador(QStringLiteral("2"));
        return;
    }
    const Aviso pergunta{QStringLiteral("Deseja executar esse aplicativo com direitos administrativos\r"
                                        "Responda sim se estiver pretendendo instalar o Módulo Quorvex"),
                         QStringLiteral("ZUZU Software"), IconeAviso::Pergunta};
    if (m_plataforma.perguntaSimNao(pergunta, this))
        reiniciaComoAdministrador(QStringLiteral("1"));
}

void TFPrincipal::reiniciaComoAdministrador(const QString &parametro)
{
    // When the new instance starts, this one ends: the quit request is posted and the event loop
    // ends as soon as it runs. When it cannot start, this one goes on, and says why.
    if (!m_sistema.ExecutaComoAdministrador(QCoreApplication::applicationFilePath(), parametro)) {
        mostraAviso({QStringLiteral("Não foi possível reiniciar o assistente com direitos administrativos. "
                                    "Ele continua sem esses direitos."),
                     QStringLiteral("ZUZU Software"), IconeAviso::Atencao});
        return;
    }
    m_encerrando = true;
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFPrincipal::usaLink(TT &link)
{
    // Calling this again replaces all three helpers, destroying the previous ones.
    m_validacao = std::make_unique<ValidacaoCodigo>(m_modelo, link, *this, m_inicio);
    m_conexao = std::make_unique<ConexaoAssistente>(m_modelo, link, *this);
    m_instalacao = std::make_unique<InstalacaoProduto>(m_modelo, link, *this, m_sistema, m_inicio);
    const std::pair<QRadioButton *, LinkConhecido> radios[] = {{m_paginas.RPadrao, LinkConhecido::RPadrao},
                                                               {m_paginas.RLink1, LinkConhecido::RLink1},
                                                               {m_paginas.RLink2, LinkConhecido::RLink2},
                                                               {m_paginas.R80, LinkConhecido::R80}};
    for (const auto &[radio, link] : radios) {
        // Init-captures: clang before 16 cannot capture a structured binding itself.
        connect(radio, &QRadioButton::clicked, this, [this, radio = radio, link = link] {
            if (radio->isChecked())
                m_conexao->selecionaLink(link);
        });
    }
    connect(m_paginas.JvXPButton1, &QPushButton::clicked, this, [this] { m_conexao->JvXPButton1Click(); });
}

void TFPrincipal::THoraTimer()
{
    m_paineis[0]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    m_paineis[1]->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void TFPrincipal::JvWizard1CancelButtonClick()
{
    close();
}

void TFPrincipal::BValidarClick()
{
    if (m_validacao)
        m_validacao->BValidarClick();
}

void TFPrincipal::BInstalaClick()
{
    if (m_instalacao)
        m_instalacao->BInstalaClick();
}

void TFPrincipal::EPastaEscolhe()
{
    const QString pasta = EscolhePasta(this, m_modelo.pastaInicialEPasta);
    // An empty result means no folder was chosen, and the model and widgets stay as they were.
    if (pasta.isEmpty())
        return;
    DefinePasta(m_modelo, pasta);
    camposMudaram();
}

QString TFPrincipal::textoPainel(int painel) const
{
    // value gives null for an index outside the list, so an unknown panel yields an empty text.
    return m_paineis.value(painel) ? m_paineis.value(painel)->text() : QString();
}

void TFPrincipal::defineStatus(int painel, const QString &texto)
{
    if (QLabel *rotulo = m_paineis.value(painel))
        rotulo->setText(texto);
}

void TFPrincipal::defineProgresso(int posicao, int maximo)
{
    // A maximum below 1 becomes 1, so 0 of 0 shows an empty bar instead of Qt's busy indicator.
    m_progresso->setMaximum(qMax(maximo, 1));
    m_progresso->setValue(posicao);
}

void TFPrincipal::mostraAviso(const Aviso &aviso)
{
    m_plataforma.mostraAviso(aviso, this);
}

void TFPrincipal::conectou()
{
    // Only blocks the GUI thread for one millisecond; no state changes.
    QThread::msleep(1);
}

void TFPrincipal::desconectou()
{
    QThread::msleep(1);
}

void TFPrincipal::CarregaConfiguracao()
{
    // This and RecebeMensagem only sound the platform beep.
    m_plataforma.bipePadrao();
}

void TFPrincipal::RecebeMensagem()
{
    m_plataforma.bipePadrao();
}

void TFPrincipal::executaOculto(const QString &programa)
{
    m_sistema.executaOculto(programa);
}

void TFPrincipal::encerraAplicacao()
{
    close();
    // close hides the window first; quit then ends the application's event loop.
    QCoreApplication::quit();
}

void TFPrincipal::camposMudaram()
{
    // The mirror copies model fields into the page widgets before buttons and pages are enabled
    // from the same model.
    m_espelho.atualiza();
    m_paginas.BValidar->setEnabled(m_modelo.BValidarHabilitado);
    m_paginas.BInstala->setEnabled(m_modelo.BInstalaHabilitado);
    QList<bool> habilitadas;
    for (int i = 0; i < QuantidadePaginas; ++i)
        habilitadas.append(m_modelo.habilitada(static_cast<Pagina>(i)));
    QRadioButton *const radios[] = {m_paginas.RPadrao, m_paginas.RLink1, m_paginas.RLink2, m_paginas.R80};
    // The array follows LinkConhecido's order, since the link value indexes it directly.
    radios[static_cast<int>(m_modelo.conexao.link)]->setChecked(true);
    const int antes = m_wizard->paginaAtual();
    m_wizard->mostra(static_cast<int>(m_modelo.paginaAtual), habilitadas, m_modelo.podeVoltar(), m_modelo.podeAvancar());
    // Focus moves to the wizard only when the shown page actually changed.
    if (antes != m_wizard->paginaAtual())
        m_wizard->setFocus();
}

void TFPrincipal::focaCodigo()
{
    // The text is selected, so that typing the code again replaces it.
    m_paginas.ECodigo->setFocus();
    m_paginas.ECodigo->selectAll();
}
