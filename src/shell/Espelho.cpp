#include "Espelho.h"

#include "ModeloAssistente.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <memory>

namespace {

QString naCaixa(const QString &texto, Caixa caixa)
{
    switch (caixa) {
    case Caixa::Alta: return texto.toUpper();
    case Caixa::Baixa: return texto.toLower();
    case Caixa::Livre: break;
    }
    return texto;
}

// Typed text in the edit's letter case, keeping the cursor where it was.
void forcaCaixa(QLineEdit *edit, Caixa caixa)
{
    const QString convertido = naCaixa(edit->text(), caixa);
    if (convertido == edit->text())
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(convertido);
    edit->setCursorPosition(cursor);
}

// Shows a text that the program set, from its beginning.
void mostraDoInicio(QLineEdit *edit, const QString &texto)
{
    edit->setText(texto);
    edit->setCursorPosition(0);
}

} // namespace

// An edit's length limit restricts what the user types, not what the program shows: a longer
// text set by the program is shown whole, and typing never makes the text longer than that. What
// the program sets takes the edit's letter case too, in the model as on the screen.
void Espelho::texto(QLineEdit *edit, QString &campo, Caixa caixa)
{
    const int limite = edit->maxLength();
    connect(edit, &QLineEdit::textEdited, this, [edit, &campo, caixa] {
        forcaCaixa(edit, caixa);
        campo = edit->text();
    });
    m_mostradores.append([edit, &campo, caixa, limite] {
        campo = naCaixa(campo, caixa);
        if (edit->text() == campo)
            return;
        edit->setMaxLength(qMax(limite, int(campo.size())));
        mostraDoInicio(edit, campo);
    });
}

void Espelho::mascarado(QLineEdit *edit, CampoMascarado &campo, Caixa caixa)
{
    // The mask on the screen: the field's, widened while its value holds more than it.
    auto mostrada = std::make_shared<MascaraEdicao>(campo.mascara);
    connect(edit, &QLineEdit::textEdited, this, [edit, &campo, caixa, mostrada] {
        forcaCaixa(edit, caixa);
        campo.texto = mostrada->valor(edit->displayText());
    });
    m_mostradores.append([edit, &campo, caixa, mostrada] {
        campo.texto = naCaixa(campo.texto, caixa);
        *mostrada = campo.mascara.paraValor(campo.texto);
        const QString mascara = mostrada->mascaraQt();
        if (edit->inputMask() != mascara)
            edit->setInputMask(mascara);
        if (mostrada->valor(edit->displayText()) != campo.texto)
            mostraDoInicio(edit, mostrada->mostrado(campo.texto));
    });
}

void Espelho::marca(QAbstractButton *botao, bool &campo)
{
    connect(botao, &QAbstractButton::toggled, this, [&campo](bool marcado) { campo = marcado; });
    m_mostradores.append([botao, &campo] {
        const QSignalBlocker bloqueio(botao);
        botao->setChecked(campo);
    });
}

void Espelho::item(QComboBox *lista, int &campo)
{
    connect(lista, &QComboBox::activated, this, [&campo](int indice) { campo = indice; });
    m_mostradores.append([lista, &campo] { lista->setCurrentIndex(campo); });
}

void Espelho::textoCombo(QComboBox *combo, QString &campo, Caixa caixa)
{
    connect(combo, &QComboBox::currentTextChanged, this, [combo, &campo, caixa](const QString &texto) {
        if (combo->lineEdit())
            forcaCaixa(combo->lineEdit(), caixa);
        campo = naCaixa(texto, caixa);
    });
    m_mostradores.append([combo, &campo, caixa] {
        campo = naCaixa(campo, caixa);
        if (combo->currentText() == campo)
            return;
        combo->setCurrentText(campo);
        if (combo->lineEdit())
            combo->lineEdit()->setCursorPosition(0);
    });
}

void Espelho::numero(QSpinBox *spin, int &campo)
{
    connect(spin, &QSpinBox::valueChanged, this, [&campo](int valor) { campo = valor; });
    m_mostradores.append([spin, &campo] { spin->setValue(campo); });
}

void Espelho::atualiza()
{
    for (const auto &mostra : m_mostradores)
        mostra();
}
