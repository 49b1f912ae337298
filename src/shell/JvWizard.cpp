/*
 * Builds the wizard frame: a fixed-width route list on the left, a stack of pages on the right,
 * and a button bar under a sunken line. acrescentaPagina appends a page to the stack and its title
 * to the route list in the same call, so row i of the list and index i of the stack name the same
 * page, and rotaClicada reports that shared index. mostra applies the owner's choice of current
 * page, enabled pages and button states; the buttons only re-emit their clicks as signals.
 */
#include "JvWizard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Bold label sized in pixels, the same unit as the fixed header heights it must fit in: 19 px text
// in the 80 px welcome band, 16 px in the 70 px and 30 px ones.
QLabel *rotuloTitulo(const QString &texto, int pixels)
{
    auto *rotulo = new QLabel(texto);
    QFont fonte = rotulo->font();
    fonte.setPixelSize(pixels);
    fonte.setBold(true);
    rotulo->setFont(fonte);
    return rotulo;
}

// Header band above each page: the type picks height, background and title size; a subtitle goes
// under the title only when non-empty, and the closing stretch keeps both at the top of the band.
QWidget *cabecalho(const QString &titulo, const QString &subtitulo, JvWizard::Cabecalho tipo)
{
    auto *faixa = new QFrame;
    faixa->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(faixa);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(2);
    switch (tipo) {
    case JvWizard::Cabecalho::BoasVindas:
        faixa->setFixedHeight(80);
        faixa->setStyleSheet(QStringLiteral("QFrame { background: silver; }"));
        layout->addWidget(rotuloTitulo(titulo, 19));
        break;
    case JvWizard::Cabecalho::Padrao:
        faixa->setFixedHeight(70);
        faixa->setStyleSheet(QStringLiteral("QFrame { background: white; }"));
        layout->addWidget(rotuloTitulo(titulo, 16));
        break;
    case JvWizard::Cabecalho::Compacto:
        faixa->setFixedHeight(30);
        faixa->setStyleSheet(QStringLiteral("QFrame { background: white; }"));
        layout->addWidget(rotuloTitulo(titulo, 16));
        break;
    }
    if (!subtitulo.isEmpty()) {
        auto *sub = new QLabel(subtitulo);
        sub->setWordWrap(true);
        layout->addWidget(sub);
    }
    layout->addStretch();
    return faixa;
}

} // namespace

JvWizard::JvWizard(QWidget *parent)
    : QWidget(parent)
    , m_rota(new QListWidget)
    , m_paginas(new QStackedWidget)
    , m_voltar(new QPushButton(QStringLiteral(" &Voltar")))
    , m_proximo(new QPushButton(QStringLiteral("&Próximo")))
    , m_sair(new QPushButton(QStringLiteral("Sair")))
{
    setObjectName(QStringLiteral("JvWizard1"));
    m_rota->setObjectName(QStringLiteral("rota"));
    m_rota->setFixedWidth(175);
    m_rota->setWordWrap(true);
    m_rota->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rota->viewport()->setCursor(Qt::PointingHandCursor);
    m_rota->setFocusPolicy(Qt::NoFocus);
    // The clicked row is emitted as a page index, which holds because rows and stack pages are
    // added in step.
    connect(m_rota, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        emit rotaClicada(m_rota->row(item));
    });

    m_voltar->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_proximo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_proximo->setLayoutDirection(Qt::RightToLeft); // picture right of the text
    m_sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(m_voltar, &QPushButton::clicked, this, &JvWizard::voltarClicado);
    connect(m_proximo, &QPushButton::clicked, this, &JvWizard::proximoClicado);
    connect(m_sair, &QPushButton::clicked, this, &JvWizard::sairClicado);

    auto *barra = new QWidget;
    barra->setFixedHeight(42);
    auto *botoes = new QHBoxLayout(barra);
    botoes->addStretch();
    botoes->addWidget(m_voltar);
    botoes->addWidget(m_proximo);
    botoes->addSpacing(12);
    botoes->addWidget(m_sair);

    auto *corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->addWidget(m_rota);
    corpo->addWidget(m_paginas, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(corpo, 1);
    auto *linha = new QFrame;
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    layout->addWidget(linha);
    layout->addWidget(barra);
}

// Wraps corpo under its header in a new page, which the stack then holds; corpo must not be null,
// since its object name is read. Pages are numbered in call order, the first call being page 0.
void JvWizard::acrescentaPagina(QWidget *corpo, const QString &titulo, const QString &subtitulo, Cabecalho tipo)
{
    auto *pagina = new QWidget;
    pagina->setObjectName(corpo->objectName() + QStringLiteral("Pagina"));
    auto *layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cabecalho(titulo, subtitulo, tipo));
    layout->addWidget(corpo, 1);
    m_paginas->addWidget(pagina);
    m_rota->addItem(titulo);
}

void JvWizard::mostra(int atual, const QList<bool> &habilitadas, bool podeVoltar, bool podeAvancar)
{
    // Walks the route rows, one per stack page; a row past the end of habilitadas reads false from
    // QList::value and is disabled, losing selectability, and its page widget is disabled with it.
    for (int i = 0; i < m_rota->count(); ++i) {
        QListWidgetItem *item = m_rota->item(i);
        const bool habilitada = habilitadas.value(i);
        item->setFlags(habilitada ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
        m_paginas->widget(i)->setEnabled(habilitada);
    }
    {
        // The owner's row is set with the list's signals blocked, so this change raises none of
        // the list's selection signals.
        const QSignalBlocker bloqueio(m_rota);
        m_rota->setCurrentRow(atual);
    }
    m_paginas->setCurrentIndex(atual);
    m_voltar->setEnabled(podeVoltar);
    m_proximo->setEnabled(podeAvancar);
}

int JvWizard::paginaAtual() const
{
    // -1 while no page has been added.
    return m_paginas->currentIndex();
}
