#pragma once
// Binds widgets to the fields of the wizard's model: what the user changes goes into the model at
// once, and atualiza() shows the model's current values in every bound widget.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSpinBox;
struct CampoMascarado;

// Letter case an edit forces on what is typed.
enum class Caixa { Livre, Alta, Baixa };

class Espelho : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void texto(QLineEdit *edit, QString &campo, Caixa caixa = Caixa::Livre);
    // A masked edit: the model holds the text without the fixed characters, and the mask.
    void mascarado(QLineEdit *edit, CampoMascarado &campo, Caixa caixa = Caixa::Livre);
    void marca(QAbstractButton *botao, bool &campo);
    void item(QComboBox *lista, int &campo);
    void textoCombo(QComboBox *combo, QString &campo, Caixa caixa = Caixa::Livre);
    void numero(QSpinBox *spin, int &campo);

    // Shows the model in every bound widget.
    void atualiza();

private:
    QList<std::function<void()>> m_mostradores;
};
