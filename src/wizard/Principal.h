#pragma once
// Chief header of the wizard's logic: the field model, the connection group and the validation.

#include "ConexaoAssistente.h"
#include "EnderecosServidor.h"
#include "InicioSessao.h"
#include "MascaraEdicao.h"
#include "ModeloAssistente.h"
#include "PastaInstalacao.h"
#include "TelaAssistente.h"
#include "ValidacaoCodigo.h"
