#pragma once
// Edit masks in the notation of the record pages ("!99.999-999;0;_"): a body of places ("9" an
// optional digit, "0" a required one, ...) and fixed characters, then whether the fixed characters
// belong to the field's text ("0": they do not), then the character shown in unfilled places.
// The widgets get the equivalent QLineEdit input mask; the field's text is taken back out of what
// the widget shows.

#include <QList>
#include <QString>

class MascaraEdicao
{
public:
    MascaraEdicao() = default;
    explicit MascaraEdicao(const QString &mascara);

    const QString &texto() const { return m_texto; }
    bool vazia() const { return m_elementos.isEmpty(); }

    // The QLineEdit input mask (with its blank character); empty for no mask.
    QString mascaraQt() const;
    // The field's text out of the text a masked widget shows: unfilled places left out, and the
    // fixed characters too unless the mask keeps them.
    QString valor(const QString &mostrado) const;
    // What a masked widget is given to show a field's text. With a leading "!" a text shorter than
    // the places fills them from the right, the unfilled ones leading; otherwise it is the text.
    QString mostrado(const QString &valor) const;

    // The mask that shows `valor` whole: this one, or, when the value has more characters to place
    // than this mask has places, this one with the missing places added to its first longest run
    // of places ("(99)9999-9999" shows eleven digits as "(99)99999-9999"). A value set by the
    // program never loses a character to the mask.
    MascaraEdicao paraValor(const QString &valor) const;

    bool operator==(const MascaraEdicao &outra) const { return m_texto == outra.m_texto; }

private:
    struct Elemento
    {
        QChar caractere; // the place's mask character, or the fixed character
        bool fixo = false;
    };

    QString m_texto;
    QList<Elemento> m_elementos;
    bool m_guardaFixos = true;
    bool m_brancosIniciais = false;
    QChar m_branco = QLatin1Char('_');
};

inline const QString MascaraCNPJ = QStringLiteral("!99.999.999/9999-99;0;_");
inline const QString MascaraCPF = QStringLiteral("!999.999.999-99;0;_");
inline const QString MascaraFone = QStringLiteral("!(99)9999-9999;0;_");
inline const QString MascaraCEP = QStringLiteral("!99.999-999;0;_");

// The CNPJ/CPF fields' mask for a record's CNPJ text: CNPJ above 11 characters, CPF otherwise.
inline QString MascaraCnpjCpf(const QString &cnpj)
{
    return cnpj.size() > 11 ? MascaraCNPJ : MascaraCPF;
}
