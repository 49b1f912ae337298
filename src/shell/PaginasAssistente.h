#pragma once
// The widgets of the wizard's six pages, each field bound to the model through the mirror. Every
// control carries its component name as object name. The buttons that start actions are exposed
// for the main window to connect.

class Espelho;
class QComboBox;
class ModeloAssistente;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QString;
class QWidget;

struct PaginasAssistente
{
    PaginasAssistente(ModeloAssistente &modelo, Espelho &espelho);

    QWidget *JvWizardWelcomePage1;
    QWidget *PCodigo;
    QWidget *PCredenciado;
    QWidget *PFirma;
    QWidget *PQuorvex;
    QWidget *PTerminais;

    QLineEdit *ECodigo;
    QPushButton *BValidar;
    QRadioButton *RPadrao;
    QRadioButton *RLink1;
    QRadioButton *RLink2;
    QRadioButton *R80;
    QPushButton *JvXPButton1;
    QLineEdit *EPasta;
    QToolButton *BPasta; // opens the folder dialog of EPasta
    QPushButton *BInstala;
    QComboBox *EMLayoutSocket;
    QPushButton *BMRecupera;
};

// The folder dialog of the wizard's folder edits; the chosen folder in native form, or empty.
QString EscolhePasta(QWidget *dono, const QString &pasta);
