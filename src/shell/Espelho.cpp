#include "Espelho.h"

#include "ModeloAssistente.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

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

} // namespace

void Espelho::texto(QLineEdit *edit, QString &campo, Caixa caixa)
{
    connect(edit, &QLineEdit::textEdited, this, [edit, &campo, caixa] {
        forcaCaixa(edit, caixa);
        campo = edit->text();
    });
    m_mostradores.append([edit, &campo] {
        if (edit->text() != campo)
            edit->setText(campo);
    });
}

void Espelho::mascarado(QLineEdit *edit, CampoMascarado &campo, Caixa caixa)
{
    connect(edit, &QLineEdit::textEdited, this, [edit, &campo, caixa] {
        forcaCaixa(edit, caixa);
        campo.texto = campo.mascara.valor(edit->displayText());
    });
    m_mostradores.append([edit, &campo] {
        const QString mascara = campo.mascara.mascaraQt();
        if (edit->inputMask() != mascara)
            edit->setInputMask(mascara);
        if (campo.mascara.valor(edit->displayText()) != campo.texto)
            edit->setText(campo.mascara.mostrado(campo.texto));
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
    m_mostradores.append([combo, &campo] {
        if (combo->currentText() != campo)
            combo->setCurrentText(campo);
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
