/*
 * Builds the wizard's page widgets and binds each data field to its model field through Espelho,
 * choosing the letter case each edit forces. The constructor creates every page in one pass, one
 * block per page; helpers in the anonymous namespace name widgets, style labels and pair an edit
 * with a dialog button. Pages are made without parents and get one when the caller lays them out.
 * Several lambdas keep references to model fields, so the ModeloAssistente passed in must outlive
 * the widgets; buttons that start actions are stored in members and left unconnected for the
 * owner.
 */
#include "PaginasAssistente.h"

#include "Espelho.h"
#include "ModeloAssistente.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Caption of every folder dialog opened through EscolhePasta.
const QString TextoDialogoPasta = QStringLiteral("Selecione a Pasta para salvar o arquivo");

// The font is copied and changed only when a pixel size or bold is asked, pixels 0 keeping the
// default size; cor is a color name put in a style sheet, and null leaves the palette's color.
QLabel *rotulo(const QString &texto, const char *cor = nullptr, int pixels = 0, bool negrito = false)
{
    auto *r = new QLabel(texto);
    if (pixels > 0 || negrito) {
        QFont fonte = r->font();
        if (pixels > 0)
            fonte.setPixelSize(pixels);
        fonte.setBold(negrito);
        r->setFont(fonte);
    }
    if (cor)
        r->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(cor)));
    return r;
}

// Sets the object name and returns the same pointer, so a widget can be created, named and placed
// in one expression.
template<typename W>
W *nomeado(W *widget, const char *nome)
{
    widget->setObjectName(QLatin1String(nome));
    return widget;
}

// limite 0 keeps QLineEdit's default maximum length; a positive limit cuts both typing and setText
// at that many characters.
QLineEdit *edit(const char *nome, int limite = 0)
{
    auto *e = nomeado(new QLineEdit, nome);
    if (limite > 0)
        e->setMaxLength(limite);
    return e;
}

// A password edit: every character shown as "*", whatever the style's own password character.
QLineEdit *senha(QLineEdit *e)
{
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return e;
}

// QSpinBox's default range stops at 99; 0 to 99999 lets every port number up to 65535 be entered.
QSpinBox *spin(const char *nome)
{
    auto *s = nomeado(new QSpinBox, nome);
    s->setRange(0, 99999);
    return s;
}

// A folder edit: the text, and a button that opens the folder dialog.
QWidget *comBotao(QLineEdit *e, QToolButton *botao)
{
    auto *linha = new QWidget;
    auto *layout = new QHBoxLayout(linha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    botao->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    // The edit gets stretch 1, so all spare width goes to it and the button keeps its size hint.
    layout->addWidget(e, 1);
    layout->addWidget(botao);
    return linha;
}

// The lambda keeps a reference to campo, so the model field must outlive the button; with e as the
// connection's context, the connection ends when the edit is destroyed. A cancelled dialog returns
// empty and leaves field and text unchanged; otherwise the field is written first, then shown in
// the edit.
QWidget *pastaComDialogo(QLineEdit *e, QString &campo)
{
    auto *botao = new QToolButton;
    QObject::connect(botao, &QToolButton::clicked, e, [e, &campo] {
        const QString pasta = EscolhePasta(e, campo);
        if (!pasta.isEmpty()) {
            campo = pasta;
            e->setText(campo);
        }
    });
    return comBotao(e, botao);
}

// The welcome page's picture: a benefit card, drawn to fill the page's space at any resolution.
QPixmap figuraCartao()
{
    // With a ratio of 2 the pixmap holds 640x400 pixels while the painter still draws in the
    // 320x200 logical coordinates below, so the card stays sharp on dense screens.
    const qreal escala = qApp->devicePixelRatio();
    QPixmap figura(QSize(320, 200) * escala);
    figura.setDevicePixelRatio(escala);
    figura.fill(Qt::transparent);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    // The card leaves a 10-unit transparent margin on every side of the 320x200 picture.
    const QRectF cartao(10, 10, 300, 180);
    QLinearGradient fundo(cartao.topLeft(), cartao.bottomRight());
    fundo.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    fundo.setColorAt(1, QColor(0x0d, 0x2f, 0x5e));
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(fundo);
    pintor.drawRoundedRect(cartao, 16, 16);
    pintor.setBrush(QColor(0xe8, 0xc5, 0x5a)); // the chip
    pintor.drawRoundedRect(QRectF(40, 70, 46, 36), 6, 6);
    pintor.setBrush(QColor(255, 255, 255, 170)); // the number, as dots in groups of four
    // Sixteen dots at x = 44 + 64·grupo + 12·digito: group 0 sits at 44, 56, 68, 80, group 1
    // starts at 108, and the last dot lands at 272, inside the card's right edge at 310.
    for (int grupo = 0; grupo < 4; ++grupo) {
        for (int digito = 0; digito < 4; ++digito)
            pintor.drawEllipse(QPointF(44 + grupo * 64 + digito * 12, 140), 3.5, 3.5);
    }
    return figura;
}

QWidget *boasVindas()
{
    auto *pagina = nomeado(new QWidget, "JvWizardWelcomePage1");
    auto *layout = new QVBoxLayout(pagina);
    auto *figura = new QLabel;
    figura->setPixmap(figuraCartao());
    figura->setAlignment(Qt::AlignCenter);
    // Equal stretches above and below keep the picture centred vertically as the page grows.
    layout->addStretch();
    layout->addWidget(figura);
    layout->addStretch();
    return pagina;
}

} // namespace

QString EscolhePasta(QWidget *dono, const QString &pasta)
{
    // The dialog opens at the folder itself or, before it exists, at its nearest existing parent.
    QFileInfo inicial(QDir::fromNativeSeparators(pasta));
    // Climbs one parent at a time until it reaches a directory or the root; the
    // filePath-versus-path test ends the loop once a step no longer shortens the path. Example:
    // with only /dados existing, /dados/novo/sub becomes /dados/novo, then /dados, where it stops.
    while (!inicial.isDir() && !inicial.isRoot() && inicial.filePath() != inicial.path())
        inicial.setFile(inicial.path());
    // If no existing folder was reached, an empty start folder leaves the choice to QFileDialog's
    // default.
    const QString escolhida = QFileDialog::getExistingDirectory(dono, TextoDialogoPasta,
                                                                inicial.isDir() ? inicial.filePath() : QString());
    // Cancel yields an empty string, passed on as empty; a chosen folder comes back with the
    // platform's native separators, the form the folder fields store.
    return escolhida.isEmpty() ? QString() : QDir::toNativeSeparators(escolhida);
}

PaginasAssistente::PaginasAssistente(ModeloAssistente &m, Espelho &espelho)
{
    // The welcome page binds no model field; it only shows the card picture.
    JvWizardWelcomePage1 = boasVindas();

    // PCodigo: the code, then the connection group.
    {
        PCodigo = nomeado(new QWidget, "PCodigo");
        auto *layout = new QVBoxLayout(PCodigo);
        auto *instrucao = nomeado(rotulo(QStringLiteral("Digite o código de Instalação:    Exemplo:   5874/96574   é necessário "
                                                        "digitar todos os caracteres inclusive a barra \"/\""),
                                         "green", 13, true),
                                  "JvLabel23");
        instrucao->setAlignment(Qt::AlignCenter);
        instrucao->setWordWrap(true);
        layout->addWidget(instrucao);

        // A limit of 10 fits the example code in the instruction, 5874/96574: four digits, the
        // slash and five digits.
        ECodigo = edit("ECodigo", 10);
        ECodigo->setAlignment(Qt::AlignCenter);
        QFont fonte = ECodigo->font();
        fonte.setPixelSize(20);
        fonte.setBold(true);
        ECodigo->setFont(fonte);
        ECodigo->setFixedWidth(170);
        // Bound with the default free case, so the code keeps the letters as typed.
        espelho.texto(ECodigo, m.ECodigo);
        // BValidar, like the Teste button below, gets no handler here; both are members for the
        // owner to connect.
        BValidar = nomeado(new QPushButton(QStringLiteral("Válidar código")), "BValidar");
        auto *linhaCodigo = new QHBoxLayout;
        linhaCodigo->addStretch();
        linhaCodigo->addWidget(nomeado(rotulo(QStringLiteral("Código:"), "red", 13, true), "JvLabel2"));
        linhaCodigo->addWidget(ECodigo);
        linhaCodigo->addWidget(BValidar);
        linhaCodigo->addStretch();
        layout->addLayout(linhaCodigo);

        auto *aviso = rotulo(QStringLiteral("Modifique essas configurações somente se houver algum problema de conexão com "
                                            "nossos servidores."));
        aviso->setWordWrap(true);
        layout->addWidget(aviso);
        auto *grupo = new QGroupBox(QStringLiteral("Configurações especiais de Conexão"));
        auto *g = new QGridLayout(grupo);
        g->setVerticalSpacing(2);
        CamposConexao &c = m.conexao;
        auto *EIPServidor = edit("EIPServidor");
        auto *EPorta = edit("EPorta");
        auto *EProxy = edit("EProxy");
        auto *EPortaProxy = edit("EPortaProxy");
        auto *EUsuario = edit("EUsuario");
        auto *ESenhaProxy = senha(edit("ESenhaProxy"));
        // Host, proxy and user are forced to lower case; the ports and the proxy password keep
        // what is typed.
        espelho.texto(EIPServidor, c.EIPServidor, Caixa::Baixa);
        espelho.texto(EPorta, c.EPorta);
        espelho.texto(EProxy, c.EProxy, Caixa::Baixa);
        espelho.texto(EPortaProxy, c.EPortaProxy);
        espelho.texto(EUsuario, c.EUsuario, Caixa::Baixa);
        espelho.texto(ESenhaProxy, c.ESenhaProxy);
        // The four radio buttons end up sharing the group box as parent, so Qt makes them mutually
        // exclusive; none is bound to the model, and they are exposed as members instead.
        RPadrao = nomeado(new QRadioButton(QStringLiteral("Padrão")), "RPadrao");
        RLink1 = nomeado(new QRadioButton(QStringLiteral("Link 1")), "RLink1");
        RLink2 = nomeado(new QRadioButton(QStringLiteral("Link 2")), "RLink2");
        R80 = nomeado(new QRadioButton(QStringLiteral("Porta 80")), "R80");
        auto *CAutenticarProxy = nomeado(new QCheckBox(QStringLiteral("Habilitar autenticação do proxy  ")), "CAutenticarProxy");
        espelho.marca(CAutenticarProxy, c.CAutenticarProxy);
        JvXPButton1 = nomeado(new QPushButton(QStringLiteral("Teste")), "JvXPButton1");

        g->addWidget(rotulo(QStringLiteral("Host")), 0, 0);
        g->addWidget(EIPServidor, 0, 1);
        g->addWidget(rotulo(QStringLiteral("Porta")), 0, 2);
        g->addWidget(EPorta, 0, 3);
        auto *radios = new QHBoxLayout;
        for (QRadioButton *r : {RPadrao, RLink1, RLink2, R80})
            radios->addWidget(r);
        g->addLayout(radios, 1, 0, 1, 4);
        g->addWidget(rotulo(QStringLiteral("Proxy")), 2, 0);
        g->addWidget(EProxy, 2, 1);
        g->addWidget(rotulo(QStringLiteral("Porta")), 2, 2);
        g->addWidget(EPortaProxy, 2, 3);
        g->addWidget(rotulo(QStringLiteral("Usuário")), 3, 0);
        g->addWidget(EUsuario, 3, 1);
        g->addWidget(rotulo(QStringLiteral("Senha")), 3, 2);
        g->addWidget(ESenhaProxy, 3, 3);
        g->addWidget(CAutenticarProxy, 4, 0, 1, 2);
        g->addWidget(JvXPButton1, 4, 3);
        // Columns 1 and 3 hold the edits; stretch 3 against 1 gives the host and proxy edits three
        // times the spare width of the port edits.
        g->setColumnStretch(1, 3);
        g->setColumnStretch(3, 1);
        layout->addWidget(grupo);
        layout->addStretch();
    }

    // PCredenciado: the merchant record, two columns, every edit upper case.
    {
        PCredenciado = nomeado(new QWidget, "PCredenciado");
        CamposCredenciado &c = m.credenciado;
        auto *layout = new QVBoxLayout(PCredenciado);
        auto *g = new QGridLayout;
        g->setVerticalSpacing(2);
        // Puts the label in even column 2·coluna and its widget just right of it, spanning largura
        // columns: linha(1, 1, ...) puts the label in column 2 and the edit in 3, while largura 3
        // lets a left-column edit run across to column 3.
        auto linha = [&](int l, int coluna, const QString &texto, QWidget *w, int largura = 1) {
            g->addWidget(rotulo(texto), l, coluna * 2);
            g->addWidget(w, l, coluna * 2 + 1, 1, largura);
        };
        // Every plain text edit on this page is bound in upper case; limite caps its length.
        auto texto = [&](const char *nome, int limite, QString &campo) {
            QLineEdit *e = edit(nome, limite);
            espelho.texto(e, campo, Caixa::Alta);
            return e;
        };
        // Masked fields are upper case too, bound through the masked variant.
        auto mascarado = [&](const char *nome, int limite, CampoMascarado &campo) {
            QLineEdit *e = edit(nome, limite);
            espelho.mascarado(e, campo, Caixa::Alta);
            return e;
        };
        linha(0, 0, QStringLiteral("RAZÃO:"), texto("ERazao", 50, c.ERazao), 3);
        linha(1, 0, QStringLiteral("FANTASIA:"), texto("EFantasia", 30, c.EFantasia));
        linha(1, 1, QStringLiteral("I.E./RG:"), texto("EIE", 20, c.EIE));
        linha(2, 0, QStringLiteral("CNPJ/CPF:"), mascarado("ECNPJ", 18, c.ECNPJ));
        linha(2, 1, QStringLiteral("FONE:"), mascarado("EFone", 13, c.EFone));
        linha(3, 0, QStringLiteral("ENDEREÇO:"), texto("EEndereco", 60, c.EEndereco));
        linha(3, 1, QStringLiteral("N°/Comple.:"), texto("ENumero", 10, c.ENumero));
        linha(4, 0, QStringLiteral("BAIRRO:"), texto("EBairro", 30, c.EBairro));
        linha(4, 1, QStringLiteral("CEP:"), mascarado("ECEP", 10, c.ECEP));
        linha(5, 0, QStringLiteral("RAMO:"), texto("ERamo", 30, c.ERamo));
        linha(5, 1, QStringLiteral("CIDADE:"), texto("ECidade", 30, c.ECidade));
        auto *ramo = rotulo(QStringLiteral("Se o seu comércio for FARMÁCIA, SUPERMERCADO, RESTAURANTE, POSTO DE COMBUSTÍVEL, "
                                           "PAPELARIA, ÓTICAS ou DEPÓSITO DE GÁZ, então o campo RAMO deve esta preenchido de "
                                           "acordo com o comércio. Isso se fáz necessário pelo fato de haver cartão com crédito "
                                           "específico."),
                            "red");
        ramo->setWordWrap(true);
        // The notice spans all four columns of row 6, between the address rows and the bank rows.
        g->addWidget(ramo, 6, 0, 1, 4);
        linha(7, 0, QStringLiteral("BANCO:"), texto("EBanco", 30, c.EBanco), 3);
        // Puts a branch or account number beside its check digit: the number takes all spare
        // width, the two-character digit edit is fixed at 36 px.
        auto conta = [&](QLineEdit *numero, QLineEdit *digito) {
            auto *w = new QWidget;
            auto *h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            digito->setFixedWidth(36);
            h->addWidget(numero, 1);
            h->addWidget(digito);
            return w;
        };
        linha(8, 0, QStringLiteral("AGÊNCIA:"), conta(texto("EAgencia", 10, c.EAgencia), texto("EDAgencia", 2, c.EDAgencia)));
        linha(8, 1, QStringLiteral("CONTA:"), conta(texto("EConta", 10, c.EConta), texto("EDConta", 2, c.EDConta)));
        layout->addLayout(g);
        auto *cnpj = rotulo(QStringLiteral("O CNPJ/CPF cadastrado deve OBRIGATÓRIAMENTE pertencer a conta cadastrada. Caso não "
                                           "esteja os pagamentos ficarão SUSPENSOS"),
                            "blue");
        cnpj->setWordWrap(true);
        layout->addWidget(cnpj);
        layout->addStretch();
    }

    // PFirma: the company record, every edit upper case but the e-mail.
    {
        PFirma = nomeado(new QWidget, "PFirma");
        CamposFirma &f = m.firma;
        auto *layout = new QVBoxLayout(PFirma);
        auto *confira = rotulo(QStringLiteral("       Confira dos dados abaixo antes de prosseguir.           Caso encontre "
                                              "alguma divergência entre em contrato"),
                               "red");
        confira->setAlignment(Qt::AlignCenter);
        confira->setWordWrap(true);
        layout->addWidget(confira);
        auto *g = new QGridLayout;
        g->setVerticalSpacing(2);
        auto linha = [&](int l, int coluna, const QString &texto, QWidget *w, int largura = 1) {
            g->addWidget(rotulo(texto), l, coluna * 2);
            g->addWidget(w, l, coluna * 2 + 1, 1, largura);
        };
        // Same helpers as the merchant page, except that texto takes the case as a parameter,
        // defaulting to upper, so the e-mail row can ask for lower case.
        auto texto = [&](const char *nome, int limite, QString &campo, Caixa caixa = Caixa::Alta) {
            QLineEdit *e = edit(nome, limite);
            espelho.texto(e, campo, caixa);
            return e;
        };
        auto mascarado = [&](const char *nome, int limite, CampoMascarado &campo) {
            QLineEdit *e = edit(nome, limite);
            espelho.mascarado(e, campo, Caixa::Alta);
            return e;
        };
        linha(0, 0, QStringLiteral("RAZÃO:"), texto("FERazao", 50, f.FERazao), 3);
        linha(1, 0, QStringLiteral("FANTASIA:"), texto("FEFantasia", 20, f.FEFantasia));
        linha(1, 1, QStringLiteral("CNPJ/CPF:"), mascarado("FECnpj", 18, f.FECnpj));
        linha(2, 0, QStringLiteral("I.E./RG:"), texto("FEIe", 20, f.FEIe));
        linha(2, 1, QStringLiteral("FONE:"), mascarado("FEFone", 13, f.FEFone));
        linha(3, 0, QStringLiteral("ENDEREÇO:"), texto("FEEndereco", 60, f.FEEndereco));
        linha(3, 1, QStringLiteral("N°/Comple.:"), texto("FENumero", 10, f.FENumero));
        linha(4, 0, QStringLiteral("BAIRRO:"), texto("FEBairro", 30, f.FEBairro));
        linha(4, 1, QStringLiteral("CEP:"), mascarado("FECep", 10, f.FECep));
        linha(5, 0, QStringLiteral("CIDADE:"), texto("FECidade", 20, f.FECidade));
        linha(6, 0, QStringLiteral("CONTATO:"), texto("FEContato", 20, f.FEContato));
        linha(6, 1, QStringLiteral("FONE:"), mascarado("FECFone", 13, f.FECFone));
        linha(7, 0, QStringLiteral("e-mail:"), texto("FEEMail", 50, f.FEEMail, Caixa::Baixa), 3);
        // Two-character limits: a day of the month fits in two digits.
        linha(8, 0, QStringLiteral("Dia para Fechamento:"), texto("FEFechamento", 2, f.FEFechamento));
        linha(8, 1, QStringLiteral("Dia para Pagamento:"), texto("FEPagamento", 2, f.FEPagamento));
        layout->addLayout(g);
        layout->addStretch();
    }

    // PQuorvex: the card-integration module's settings.
    {
        PQuorvex = nomeado(new QWidget, "PQuorvex");
        CamposQuorvex &q = m.quorvex;
        // Unlike the other pages, the grid is set straight on the page instead of inside a
        // vertical layout.
        auto *g = new QGridLayout(PQuorvex);
        g->setVerticalSpacing(2);
        auto *EMDiretorioPDV = edit("EMDiretorioPDV");
        auto *EMDiretorioQuorvex = edit("EMDiretorioQuorvex");
        espelho.texto(EMDiretorioPDV, q.EMDiretorioPDV);
        espelho.texto(EMDiretorioQuorvex, q.EMDiretorioQuorvex);
        auto *CMSubPasta = nomeado(new QCheckBox(QStringLiteral("Pesquisar em Sub Pastas")), "CMSubPasta");
        espelho.marca(CMSubPasta, q.CMSubPasta);
        auto *EMFiltro = edit("EMFiltro", 60);
        espelho.texto(EMFiltro, q.EMFiltro, Caixa::Alta);
        auto *EMLayoutArquivo = nomeado(new QComboBox, "EMLayoutArquivo");
        // The layout lists are filled from LayoutsArquivo and LayoutsSocket and bound through item
        // to int fields, unlike the host combo below.
        EMLayoutArquivo->addItems(LayoutsArquivo);
        // Shows up to 20 entries before the popup scrolls.
        EMLayoutArquivo->setMaxVisibleItems(20);
        espelho.item(EMLayoutArquivo, q.EMLayoutArquivo);
        auto *EMPortaEscuta = spin("EMPortaEscuta");
        espelho.numero(EMPortaEscuta, q.EMPortaEscuta);
        EMLayoutSocket = nomeado(new QComboBox, "EMLayoutSocket");
        EMLayoutSocket->addItems(LayoutsSocket);
        espelho.item(EMLayoutSocket, q.EMLayoutSocket);
        auto *EMHost = nomeado(new QComboBox, "EMHost");
        // The host combo is editable and filled from the model's address list, and textoCombo
        // binds it to a string field rather than an int.
        EMHost->setEditable(true);
        EMHost->addItems(m.enderecos.listaHosts());
        espelho.textoCombo(EMHost, q.EMHost);
        auto *EMPorta = spin("EMPorta");
        espelho.numero(EMPorta, q.EMPorta);
        auto *EMHostX25 = edit("EMHostX25", 30);
        espelho.texto(EMHostX25, q.EMHostX25, Caixa::Alta);
        auto *EMPortaX25 = spin("EMPortaX25");
        espelho.numero(EMPortaX25, q.EMPortaX25);
        auto *EMProxy = edit("EMProxy");
        espelho.texto(EMProxy, q.EMProxy, Caixa::Baixa);
        auto *EMPortaProxy = spin("EMPortaProxy");
        espelho.numero(EMPortaProxy, q.EMPortaProxy);
        auto *EMLogin = edit("EMLogin");
        espelho.texto(EMLogin, q.EMLogin, Caixa::Baixa);
        auto *EMSenha = senha(edit("EMSenha"));
        espelho.texto(EMSenha, q.EMSenha, Caixa::Baixa);
        auto *CMAutenticaProxy = nomeado(new QCheckBox(QStringLiteral("Proxy Autenticado")), "CMAutenticaProxy");
        CMAutenticaProxy->setLayoutDirection(Qt::RightToLeft); // caption left of the box
        auto *CMHabilitaProxy = nomeado(new QCheckBox(QStringLiteral("Habilitar acesso via Servidor Proxy")), "CMHabilitaProxy");
        auto *CMHabilitaX25 = nomeado(new QCheckBox(QStringLiteral("Habilitar X25")), "CMHabilitaX25");
        auto *CMHabilitaServico = nomeado(new QCheckBox(QStringLiteral("Habilitar Serviço")), "CMHabilitaServico");
        auto *CMHabilitaRBP = nomeado(new QCheckBox(QStringLiteral("Protocolo RBP (Cisco)")), "CMHabilitaRBP");
        espelho.marca(CMAutenticaProxy, q.CMAutenticaProxy);
        espelho.marca(CMHabilitaProxy, q.CMHabilitaProxy);
        espelho.marca(CMHabilitaX25, q.CMHabilitaX25);
        espelho.marca(CMHabilitaServico, q.CMHabilitaServico);
        espelho.marca(CMHabilitaRBP, q.CMHabilitaRBP);
        auto *EMArquivoAntigo = edit("EMArquivoAntigo");
        espelho.texto(EMArquivoAntigo, q.EMArquivoAntigo);
        auto *botaoArquivo = new QToolButton;
        // Chooses the old configuration file: cancelling leaves the field as it was, a chosen path
        // is stored in native form and then shown, as pastaComDialogo does for folders. The lambda
        // keeps a reference to q, so the model must outlive the button.
        QObject::connect(botaoArquivo, &QToolButton::clicked, EMArquivoAntigo, [EMArquivoAntigo, &q] {
            const QString arquivo = QFileDialog::getOpenFileName(EMArquivoAntigo,
                                                                 QStringLiteral("Localize o arquivo de configuração antiga"),
                                                                 {}, QStringLiteral("Configuração Padrão (*.dll);;Todos (*.*)"));
            if (!arquivo.isEmpty()) {
                q.EMArquivoAntigo = QDir::toNativeSeparators(arquivo);
                EMArquivoAntigo->setText(q.EMArquivoAntigo);
            }
        });
        // BMRecupera is exposed for the owner to connect.
        BMRecupera = nomeado(new QPushButton(QStringLiteral("Recuperar")), "BMRecupera");

        // Unlike linha on the earlier pages, par takes the label's column directly: par(4, 3, ...)
        // puts Porta: in column 3 and its spin box in 4, while par(4, 0, ..., 2) lets the host
        // combo span columns 1 and 2.
        auto par = [&](int l, int c, const QString &texto, QWidget *w, int largura = 1) {
            g->addWidget(rotulo(texto), l, c);
            g->addWidget(w, l, c + 1, 1, largura);
        };
        // The folder edits are wrapped with their dialog buttons before being placed; choosing a
        // folder writes the model field directly.
        par(0, 0, QStringLiteral("Pdv:"), pastaComDialogo(EMDiretorioPDV, q.EMDiretorioPDV), 2);
        g->addWidget(CMSubPasta, 0, 3, 1, 2);
        par(1, 0, QStringLiteral("Quorvex:"), pastaComDialogo(EMDiretorioQuorvex, q.EMDiretorioQuorvex), 2);
        par(2, 0, QStringLiteral("Filtro:"), EMFiltro);
        par(2, 2, QStringLiteral("Layout"), EMLayoutArquivo, 2);
        par(3, 0, QStringLiteral("Escutar na porta"), EMPortaEscuta);
        par(3, 2, QStringLiteral("Layout"), EMLayoutSocket, 2);
        par(4, 0, QStringLiteral("Host:"), EMHost, 2);
        par(4, 3, QStringLiteral("Porta:"), EMPorta);
        par(5, 0, QStringLiteral("Host X25:"), EMHostX25, 2);
        par(5, 3, QStringLiteral("Porta:"), EMPortaX25);
        par(6, 0, QStringLiteral("Host Proxy:"), EMProxy, 2);
        par(6, 3, QStringLiteral("Porta:"), EMPortaProxy);
        par(7, 0, QStringLiteral("Login:"), EMLogin);
        par(7, 2, QStringLiteral("Senha:"), EMSenha);
        g->addWidget(CMAutenticaProxy, 7, 4);
        g->addWidget(CMHabilitaProxy, 8, 0, 1, 2);
        g->addWidget(CMHabilitaX25, 8, 2, 1, 2);
        g->addWidget(CMHabilitaServico, 9, 0, 1, 2);
        g->addWidget(CMHabilitaRBP, 9, 2, 1, 2);
        par(10, 0, QStringLiteral("Configuração:"), comBotao(EMArquivoAntigo, botaoArquivo), 3);
        g->addWidget(BMRecupera, 10, 4);
        // Row 11 is empty; its stretch takes the spare height so the rows stay packed at the top,
        // and columns 1 and 3, holding most edits, share the spare width.
        g->setRowStretch(11, 1);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
    }

    // PTerminais: the installation folder and the install button.
    {
        PTerminais = nomeado(new QWidget, "PTerminais");
        auto *layout = new QVBoxLayout(PTerminais);
        auto *LPasta = nomeado(rotulo(QStringLiteral("Selecione uma pasta onde o programa deverá ser instalado: Ou apenas "
                                                     "clique no botão \"Instalar Sistema\" e aceite a opção padrão de instalação.")),
                               "LPasta");
        LPasta->setAlignment(Qt::AlignCenter);
        LPasta->setWordWrap(true);
        layout->addWidget(LPasta);
        layout->addSpacing(16);
        layout->addWidget(nomeado(rotulo(QStringLiteral("Local Selecionado:")), "LDiretorio"));
        EPasta = edit("EPasta");
        EPasta->setReadOnly(true); // changed only through the folder dialog
        espelho.texto(EPasta, m.EPasta);
        // BPasta is left unconnected here, unlike the pastaComDialogo buttons; the owner connects
        // it.
        BPasta = nomeado(new QToolButton, "BPasta");
        layout->addWidget(comBotao(EPasta, BPasta));
        // BInstala, centred between two stretches, is likewise exposed for the owner.
        BInstala = nomeado(new QPushButton(QStringLiteral("Instalar Sistema")), "BInstala");
        auto *linha = new QHBoxLayout;
        linha->addStretch();
        linha->addWidget(BInstala);
        linha->addStretch();
        layout->addSpacing(16);
        layout->addLayout(linha);
        layout->addStretch();
    }
}
