#include "folha/LayoutDaFolha.h"

#include "folha/FonteDaLegenda.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <tuple>

namespace {

constexpr double kMmPorPt = 25.4 / 72;
constexpr int kZonaDeSilencio = 4;      // modules on every side
constexpr int kMenorLadoEmModulos = 21; // version 1, whose quiet zone is the widest
constexpr double kFolgaMm = 2;          // around a free sheet's square, and under its texts
constexpr double kBordaDaEtiquetaMm = 1.5;
constexpr double kBordaDaQuadradaMm = 3;   // a square label's ink from its edge: die-cut tolerance
constexpr double kBordaDaMesaMm = 10;      // a table tent's face, from the paper and the fold
constexpr double kEntreTextosMm = 0.8;     // between the highlight's ink and the caption's
constexpr double kAlturaDoLogotipo = 0.25; // of a free sheet's square, above it
constexpr double kAlturaDoLogotipoNaQuadrada = 0.15; // of a square label
constexpr double kLarguraDoLogotipoAoLado = 0.3;     // at most, of a wide label's texts
constexpr double kEntreLogotipoETextosMm = 2;
constexpr double kEtiquetaLarga = 1.3;         // width over height from which the texts go beside
constexpr double kParteDoCodigoNaLarga = 0.55; // at most, of a wide label's width
constexpr double kAfastamentoDaMarcaMm = 1;
constexpr double kComprimentoDaMarcaMm = 5;
constexpr double kMenorMarcaMm = 3; // of a mark cut short by the printer's margin
constexpr double kMargemMm = 10;    // a free sheet's page margin
// The highlight grows into what the rows leave inside a wider margin, so
// that the offsets still move the sheet without pushing its marks off the
// printable area.
constexpr double kMargemDoDestaqueMm = 15;
constexpr char kSeparador[] = " · ";

const TFonteDaLegenda& Fonte(bool negrito) {
    return TFonteDaLegenda::Do(negrito);
}

std::string SemEspacosNasPontas(std::string_view texto) {
    while (texto.starts_with(' '))
        texto.remove_prefix(1);
    while (texto.ends_with(' '))
        texto.remove_suffix(1);
    return std::string(texto);
}

// The longest line and the highest and lowest ink of every card's text
// broken there; nothing when some card's text does not break there in two.
std::optional<TTextoDaFolha> Medir(const std::vector<std::string>& textos, bool negrito,
                                   int quebra) {
    TTextoDaFolha medida;
    medida.negrito = negrito;
    medida.quebra = quebra;
    const std::string* anterior = nullptr;
    for (const std::string& texto : textos) {
        // Cards of a sheet often share a text (a title, a domain's caption):
        // the one before measured it already.
        if (anterior != nullptr && *anterior == texto)
            continue;
        anterior = &texto;
        const std::vector<std::string> linhas = medida.LinhasDe(texto);
        if (static_cast<int>(linhas.size()) != medida.Linhas())
            return std::nullopt;
        for (const std::string& linha : linhas) {
            if (quebra >= 0 && linha.empty())
                return std::nullopt;
            medida.larguraEm = std::max(medida.larguraEm, Fonte(negrito).LarguraEm(linha));
            const TTintaEm tinta = Fonte(negrito).Tinta(linha);
            medida.tinta.acima = std::max(medida.tinta.acima, tinta.acima);
            medida.tinta.abaixo = std::max(medida.tinta.abaixo, tinta.abaixo);
        }
    }
    return medida;
}

bool SemTexto(const std::vector<std::string>& textos) {
    return std::all_of(textos.begin(), textos.end(),
                       [](const std::string& t) { return SemEspacosNasPontas(t).empty(); });
}

// Every way the sheet may set the text: in one line, then broken at each
// " · ", then at each other space, each group from the shortest longest line.
// None when the sheet has no such text; else the one line at least.
std::vector<TTextoDaFolha> Maneiras(const std::vector<std::string>& textos, bool negrito) {
    std::vector<TTextoDaFolha> maneiras;
    if (textos.empty() || SemTexto(textos))
        return maneiras;
    if (const auto inteira = Medir(textos, negrito, -1))
        maneiras.push_back(*inteira);
    const auto quebras = TTextoDaFolha::Quebras(textos.front());
    std::vector<TTextoDaFolha> noSeparador, noEspaco;
    for (std::size_t q = 0; q < quebras.size(); ++q)
        if (const auto medida = Medir(textos, negrito, static_cast<int>(q)))
            (quebras[q].second - quebras[q].first > 1 ? noSeparador : noEspaco).push_back(*medida);
    for (auto* grupo : {&noSeparador, &noEspaco}) {
        std::stable_sort(grupo->begin(), grupo->end(),
                         [](const auto& a, const auto& b) { return a.larguraEm < b.larguraEm; });
        maneiras.insert(maneiras.end(), grupo->begin(), grupo->end());
    }
    return maneiras;
}

// The size at which a length of that many ems fits that many millimetres:
// lines that wide in the width, or lines that tall in the height.
double CorpoQueCabe(double em, double mm) {
    return em > 0 ? mm / (em * kMmPorPt) : 1e9;
}

double AlturaEm(const TTextoDaFolha& texto) {
    return texto.tinta.acima + (texto.Linhas() - 1) * Fonte(texto.negrito).EntreLinhas() +
           texto.tinta.abaixo;
}

// The text at that size in the first way whose lines fit the width, else
// shrunk in the way that shrinks it least, to no less than the least size
// (cabe false when even that does not fit).
TTextoDaFolha DisporNaLargura(const std::vector<TTextoDaFolha>& maneiras, bool negrito,
                              double larguraMm, double corpo, double menor) {
    TTextoDaFolha texto;
    texto.negrito = negrito;
    if (maneiras.empty())
        return texto;
    for (const TTextoDaFolha& maneira : maneiras) {
        if (CorpoQueCabe(maneira.larguraEm, larguraMm) >= corpo - 1e-9) {
            texto = maneira;
            texto.corpoPt = corpo;
            return texto;
        }
    }
    for (const TTextoDaFolha& maneira : maneiras) {
        const double cabe = CorpoQueCabe(maneira.larguraEm, larguraMm);
        if (cabe > texto.corpoPt) {
            texto = maneira;
            texto.corpoPt = cabe;
        }
    }
    texto.cabe = texto.corpoPt >= menor - 1e-9;
    return texto;
}

// The text as large as the box allows, in the way that makes it largest.
TTextoDaFolha DisporNaCaixa(const std::vector<TTextoDaFolha>& maneiras, bool negrito,
                            double larguraMm, double alturaMm, double menor) {
    TTextoDaFolha texto;
    texto.negrito = negrito;
    if (maneiras.empty())
        return texto;
    for (const TTextoDaFolha& maneira : maneiras) {
        const double corpo = std::min(CorpoQueCabe(maneira.larguraEm, larguraMm),
                                      CorpoQueCabe(AlturaEm(maneira), alturaMm));
        if (corpo > texto.corpoPt + 1e-9) {
            texto = maneira;
            texto.corpoPt = corpo;
        }
    }
    texto.cabe = texto.corpoPt >= menor - 1e-9;
    return texto;
}

// The width the narrowest way of setting the text takes at that size.
double LarguraMaisEstreita(const std::vector<TTextoDaFolha>& maneiras, double corpo) {
    if (maneiras.empty())
        return 0;
    double menor = 1e9;
    for (const TTextoDaFolha& maneira : maneiras)
        menor = std::min(menor, maneira.larguraEm);
    return menor * corpo * kMmPorPt;
}

TRetanguloMm Centrado(const TRetanguloMm& fora, double lado) {
    return {fora.x + (fora.largura - lado) / 2, fora.y + (fora.altura - lado) / 2, lado, lado};
}

TRetanguloMm Movido(TRetanguloMm r, double x, double y) {
    r.x += x;
    r.y += y;
    return r;
}

// The segment cut to the part that lies within the rectangle; nothing when
// nothing of it does. Marks are vertical or horizontal.
std::optional<TSegmentoMm> Dentro(TSegmentoMm s, const TRetanguloMm& area) {
    // Both ends move to the nearest point of the area. A mark from x -1.86 to 3.14 lies wholly in
    // the 4 mm margin, so both ends land on 4 and meet, which is how the test below knows that
    // nothing is left.
    s.x1 = std::clamp(s.x1, area.x, area.x + area.largura);
    s.x2 = std::clamp(s.x2, area.x, area.x + area.largura);
    s.y1 = std::clamp(s.y1, area.y, area.y + area.altura);
    s.y2 = std::clamp(s.y2, area.y, area.y + area.altura);
    if (s.x1 == s.x2 && s.y1 == s.y2)
        return std::nullopt;
    return s;
}

double Comprimento(const TSegmentoMm& s) {
    return std::hypot(s.x2 - s.x1, s.y2 - s.y1);
}

// The printable area: the page less the printer's margin.
TRetanguloMm AreaImpressa(double largura, double altura) {
    return {kAreaSemImpressaoMm, kAreaSemImpressaoMm, largura - 2 * kAreaSemImpressaoMm,
            altura - 2 * kAreaSemImpressaoMm};
}

// The side of the page the rectangle comes nearest, and how near: negative
// when it lies past that edge.
std::pair<double, const char*> BordaMaisPerto(const TRetanguloMm& r, double largura,
                                              double altura) {
    // With equal distances min_element gives the first, so the order here decides which edge a
    // message names.
    const std::array<std::pair<double, const char*>, 4> lados{{
        {r.x, "esquerda"},
        {largura - (r.x + r.largura), "direita"},
        {r.y, "de cima"},
        {altura - (r.y + r.altura), "de baixo"},
    }};
    return *std::min_element(lados.begin(), lados.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
}

const TModeloDaFolha& ModeloDasOpcoes(const TOpcoesDaFolha& opcoes) {
    const TModeloDaFolha* modelo = ProcurarModelo(opcoes.modelo);
    if (modelo == nullptr)
        throw EOpcaoInvalida("Opção inválida: \"--modelo=" + opcoes.modelo +
                             "\". --modelos mostra os modelos (ex.: --modelo=pimaco-6180).");
    return *modelo;
}

} // namespace

// One decimal after a comma.
std::string Milimetros(double mm) {
    std::string texto = vcl::Format("%.1f", mm);
    std::replace(texto.begin(), texto.end(), '.', ',');
    return texto;
}

std::string AlcanceDoCodigo(double codigoMm) {
    constexpr double kMenorCodigoConfortavelMm = 25;
    const long mm = std::lround(codigoMm);
    std::string texto =
        "Código de " + std::to_string(mm) + " mm: lê-se a até uns " + std::to_string(mm) + " cm";
    if (codigoMm < kMenorCodigoConfortavelMm - 1e-9)
        texto += " (abaixo de 25 mm, muitos celulares custam a ler)";
    return texto + ".";
}

double TTextoDaFolha::AlturaMm() const {
    return corpoPt > 0 ? AlturaEm(*this) * corpoPt * kMmPorPt : 0;
}

std::vector<std::pair<std::size_t, std::size_t>> TTextoDaFolha::Quebras(std::string_view texto) {
    const std::string_view separador = kSeparador;
    std::vector<std::pair<std::size_t, std::size_t>> quebras;
    for (std::size_t i = 0; i < texto.size();) {
        if (texto.substr(i).starts_with(separador)) {
            quebras.push_back({i, i + separador.size()});
            i += separador.size();
        } else {
            if (texto[i] == ' ')
                quebras.push_back({i, i + 1});
            ++i;
        }
    }
    return quebras;
}

std::vector<std::string> TTextoDaFolha::LinhasDe(const std::string& texto) const {
    const auto quebras = Quebras(texto);
    if (quebra < 0 || static_cast<std::size_t>(quebra) >= quebras.size())
        return {SemEspacosNasPontas(texto)};
    const auto [inicio, fim] = quebras[static_cast<std::size_t>(quebra)];
    return {SemEspacosNasPontas(std::string_view(texto).substr(0, inicio)),
            SemEspacosNasPontas(std::string_view(texto).substr(fim))};
}

TLayoutDaFolha::TLayoutDaFolha(const TOpcoesDaFolha& opcoes, const std::vector<TCartao>& cartoes,
                               std::shared_ptr<const TLogotipo> logotipo)
    : opcoes_(opcoes), modelo_(ModeloDasOpcoes(opcoes)),
      larguraDaPagina_(::LarguraDaPaginaMm(modelo_.pagina)),
      alturaDaPagina_(::AlturaDaPaginaMm(modelo_.pagina)) {
    logotipo_ = std::move(logotipo);
    if (!cartoes.empty()) {
        menorLado_ = cartoes.front().grade.Lado();
        for (const TCartao& cartao : cartoes)
            menorLado_ = std::min(menorLado_, cartao.grade.Lado());
    }
    const std::string* modelos[] = {&opcoes.titulo, &opcoes.destaque, &opcoes.legenda};
    for (std::size_t parte = 0; parte < de_.size(); ++parte)
        for (const TCartao& cartao : cartoes)
            de_[parte].push_back(Legenda(*modelos[parte], cartao.endereco));
    // Measured once: every size and width tried below takes these.
    for (std::size_t parte = 0; parte < de_.size(); ++parte)
        maneiras_[parte] =
            Maneiras(de_[parte], parte == static_cast<std::size_t>(TParteDoTexto::Destaque));

    if (modelo_.Livre()) {
        MontarFolhaLivre();
    } else {
        colunas_ = modelo_.colunas;
        linhas_ = modelo_.linhas;
        esquerda_ = modelo_.margemEsquerdaMm;
        topo_ = modelo_.margemTopoMm;
        if (modelo_.mesa)
            MontarEtiquetaLarga(kBordaDaMesaMm);
        else if (modelo_.larguraMm >= kEtiquetaLarga * modelo_.alturaMm)
            MontarEtiquetaLarga(kBordaDaEtiquetaMm);
        else
            MontarEtiquetaQuadrada();
    }
    esquerda_ += opcoes.deslocamentoXMm;
    topo_ += opcoes.deslocamentoYMm;
}

void TLayoutDaFolha::PorLogotipo(const TRetanguloMm& caixa) {
    const double escala =
        std::min(caixa.largura / logotipo_->largura, caixa.altura / logotipo_->altura);
    const double largura = logotipo_->largura * escala;
    const double altura = logotipo_->altura * escala;
    logotipoNoCartao_ = {caixa.x + (caixa.largura - largura) / 2,
                         caixa.y + (caixa.altura - altura) / 2, largura, altura};
}

double TLayoutDaFolha::ZonaDeSilencio(double codigo) const {
    return kZonaDeSilencio * codigo / menorLado_;
}

void TLayoutDaFolha::DisporTitulos(double larguraMm) {
    for (const TParteDoTexto parte : {TParteDoTexto::Titulo, TParteDoTexto::Legenda}) {
        const auto i = static_cast<std::size_t>(parte);
        textos_[i] = DisporNaLargura(maneiras_[i], false, larguraMm, kCorpoDaLegendaPt,
                                     kMenorCorpoDaLegendaPt);
    }
}

void TLayoutDaFolha::DisporDestaque(double larguraMm, double alturaMm, double menor) {
    const auto i = static_cast<std::size_t>(TParteDoTexto::Destaque);
    textos_[i] = DisporNaCaixa(maneiras_[i], true, larguraMm, alturaMm, menor);
    menorDestaque_ = menor;
}

double TLayoutDaFolha::EntreDestaqueELegenda() const {
    return Texto(TParteDoTexto::Destaque).corpoPt > 0 && Texto(TParteDoTexto::Legenda).corpoPt > 0
               ? kEntreTextosMm
               : 0;
}

// A card is the code's square with a 2 mm allowance around it, the title
// above the square and the highlight and the caption below it. The rows are
// counted with the highlight at its least size; what the page's height
// leaves each row goes to the highlight.
void TLayoutDaFolha::MontarFolhaLivre() {
    codigo_ = opcoes_.simboloMm;
    const double quadrado = codigo_ + 2 * ZonaDeSilencio(codigo_);
    larguraDoCartao_ = quadrado + 2 * kFolgaMm;
    DisporTitulos(quadrado);
    const auto d = static_cast<std::size_t>(TParteDoTexto::Destaque);
    const double reserva =
        DisporNaLargura(maneiras_[d], true, quadrado, kMenorDestaquePt, kMenorDestaquePt)
            .AlturaMm();
    // The logo's band above the title: a quarter of the square's height.
    const double logotipo = logotipo_ ? kAlturaDoLogotipo * quadrado : 0;
    const double sobLogotipo = logotipo > 0 ? kEntreTextosMm : 0;
    const double titulo = Texto(TParteDoTexto::Titulo).AlturaMm();
    const double legenda = Texto(TParteDoTexto::Legenda).AlturaMm();
    const double entre = reserva > 0 && legenda > 0 ? kEntreTextosMm : 0;
    const double fixo = 2 * kFolgaMm + logotipo + sobLogotipo + titulo + quadrado + entre + legenda;

    const double larguraUtil = larguraDaPagina_ - 2 * kMargemMm;
    const double alturaUtil = alturaDaPagina_ - 2 * kMargemMm;
    colunas_ = std::max(1, static_cast<int>(std::floor(larguraUtil / larguraDoCartao_)));
    linhas_ = std::max(1, static_cast<int>(std::floor(alturaUtil / (fixo + reserva) + 1e-9)));
    const double alturaDoDestaque = alturaDaPagina_ - 2 * kMargemDoDestaqueMm;
    DisporDestaque(quadrado, std::max(reserva, alturaDoDestaque / linhas_ - fixo),
                   kMenorDestaquePt);
    const double destaque = Texto(TParteDoTexto::Destaque).AlturaMm();
    alturaDoCartao_ = fixo + destaque;
    esquerda_ = kMargemMm + (larguraUtil - colunas_ * larguraDoCartao_) / 2;
    topo_ = kMargemMm + (alturaUtil - linhas_ * alturaDoCartao_) / 2;

    if (logotipo_)
        PorLogotipo({kFolgaMm, kFolgaMm, quadrado, logotipo});
    const double topo = kFolgaMm + logotipo + sobLogotipo;
    quadradoNoCartao_ = {kFolgaMm, topo + titulo, quadrado, quadrado};
    const double abaixo = topo + titulo + quadrado;
    blocos_ = {TRetanguloMm{kFolgaMm, topo, quadrado, titulo},
               TRetanguloMm{kFolgaMm, abaixo, quadrado, destaque},
               TRetanguloMm{kFolgaMm, abaixo + destaque + entre, quadrado, legenda}};
}

// The code's square stands at the label's left, as high as the label (at
// most 0.55 of its width, or more where the texts at their least sizes and
// the logo still fit beside it; a table tent keeps its share, for its large
// number), the code as large as its quiet zone of 4 modules allows with the
// label's inset counting as quiet zone; the texts beside it, stacked and
// centred in height, the highlight as large as what the title and the
// caption leave.
void TLayoutDaFolha::MontarEtiquetaLarga(double bordaMm) {
    const double largura = modelo_.larguraMm;
    const double altura = modelo_.alturaMm;
    const double menorDestaque = modelo_.mesa ? kMenorDestaqueNaMesaPt : kMenorDestaqueNaEtiquetaPt;
    double quadrado = std::min(altura, kParteDoCodigoNaLarga * largura);
    if (!modelo_.mesa) {
        const auto t = static_cast<std::size_t>(TParteDoTexto::Titulo);
        const auto d = static_cast<std::size_t>(TParteDoTexto::Destaque);
        const auto l = static_cast<std::size_t>(TParteDoTexto::Legenda);
        double textos = std::max({LarguraMaisEstreita(maneiras_[t], kCorpoDaLegendaPt),
                                  LarguraMaisEstreita(maneiras_[d], menorDestaque),
                                  LarguraMaisEstreita(maneiras_[l], kCorpoDaLegendaPt)});
        if (logotipo_)
            textos = (textos + kEntreLogotipoETextosMm) / (1 - kLarguraDoLogotipoAoLado);
        quadrado = std::max(quadrado, std::min(altura, largura - bordaMm - textos));
    }
    codigo_ = std::min(quadrado * menorLado_ / (menorLado_ + 2 * kZonaDeSilencio),
                       quadrado - 2 * bordaMm);
    quadradoNoCartao_ = {0, (altura - quadrado) / 2, quadrado, quadrado};
    TRetanguloMm caixa{quadrado, bordaMm, largura - quadrado - bordaMm, altura - 2 * bordaMm};
    if (logotipo_) {
        // Left of the texts, as high as they may go, no wider than makes a
        // quarter of the label.
        const double lado = std::min({caixa.altura, kLarguraDoLogotipoAoLado * caixa.largura,
                                      largura * altura / 4 / caixa.altura});
        PorLogotipo({caixa.x, caixa.y, lado, caixa.altura});
        caixa.x += lado + kEntreLogotipoETextosMm;
        caixa.largura -= lado + kEntreLogotipoETextosMm;
    }
    DisporTitulos(caixa.largura);
    const double titulo = Texto(TParteDoTexto::Titulo).AlturaMm();
    const double legenda = Texto(TParteDoTexto::Legenda).AlturaMm();
    const double entreTitulo = titulo > 0 ? kEntreTextosMm : 0;
    const double entreLegenda = legenda > 0 ? kEntreTextosMm : 0;
    DisporDestaque(caixa.largura, caixa.altura - titulo - legenda - entreTitulo - entreLegenda,
                   menorDestaque);
    // The three stacked, a gap between each two printed.
    const std::array<double, 3> alturas{titulo, Texto(TParteDoTexto::Destaque).AlturaMm(), legenda};
    const auto impressos =
        std::count_if(alturas.begin(), alturas.end(), [](double a) { return a > 0; });
    double y = caixa.y +
               (caixa.altura - (alturas[0] + alturas[1] + alturas[2]) -
                kEntreTextosMm * static_cast<double>(std::max<std::ptrdiff_t>(impressos - 1, 0))) /
                   2;
    for (std::size_t i = 0; i < alturas.size(); ++i) {
        blocos_[i] = {caixa.x, y, caixa.largura, alturas[i]};
        if (alturas[i] > 0)
            y += alturas[i] + kEntreTextosMm;
    }
    textosAoLado_ = true;
}

// The title, the code, the highlight and the caption stacked, centred both
// ways, nothing within 3 mm of the label's edge: the code as large as the
// texts at their least sizes leave, the highlight growing into what is left.
void TLayoutDaFolha::MontarEtiquetaQuadrada() {
    const double largura = modelo_.larguraMm;
    const double altura = modelo_.alturaMm;
    const double borda = kBordaDaQuadradaMm;
    DisporTitulos(largura - 2 * borda);
    const auto d = static_cast<std::size_t>(TParteDoTexto::Destaque);
    const double reserva = DisporNaLargura(maneiras_[d], true, largura - 2 * borda,
                                           kMenorDestaqueNaEtiquetaPt, kMenorDestaqueNaEtiquetaPt)
                               .AlturaMm();
    const double titulo = Texto(TParteDoTexto::Titulo).AlturaMm();
    const double legenda = Texto(TParteDoTexto::Legenda).AlturaMm();
    const double entre = reserva > 0 && legenda > 0 ? kEntreTextosMm : 0;
    const double logotipo = logotipo_ ? kAlturaDoLogotipoNaQuadrada * altura : 0;
    const double sobLogotipo = logotipo > 0 ? kEntreTextosMm : 0;
    // Above the code: the logo, the title and the quiet zone, or the quiet
    // zone with the edge's inset in it.
    const double sobre = logotipo + sobLogotipo + titulo;
    const auto acima = [&](double codigo) {
        return sobre > 0 ? borda + sobre + ZonaDeSilencio(codigo)
                         : std::max(borda, ZonaDeSilencio(codigo));
    };
    const auto cabe = [&](double codigo) {
        const double zona = ZonaDeSilencio(codigo);
        return codigo + 2 * std::max(zona, borda) <= largura &&
               acima(codigo) + codigo + zona + reserva + entre + legenda + borda <= altura;
    };
    double menor = 0, maior = std::min(largura, altura);
    for (int passo = 0; passo < 60; ++passo)
        (cabe((menor + maior) / 2) ? menor : maior) = (menor + maior) / 2;
    codigo_ = menor;
    const double zona = ZonaDeSilencio(codigo_);
    DisporDestaque(largura - 2 * borda,
                   altura - acima(codigo_) - codigo_ - zona - entre - legenda - borda,
                   kMenorDestaqueNaEtiquetaPt);
    const double destaque = Texto(TParteDoTexto::Destaque).AlturaMm();
    const double entreTextos = EntreDestaqueELegenda();
    // The ink centred in height, the quiet zone above the code kept.
    const double acimaDoCodigo = sobre > 0 ? sobre + zona : 0;
    const double tinta = acimaDoCodigo + codigo_ + zona + destaque + entreTextos + legenda;
    double y = (altura - tinta) / 2;
    if (sobre == 0)
        y = std::max(y, zona);
    if (logotipo_)
        PorLogotipo({borda, y, largura - 2 * borda, logotipo});
    const double yCodigo = y + acimaDoCodigo;
    quadradoNoCartao_ = {largura / 2 - codigo_ / 2 - zona, yCodigo - zona, codigo_ + 2 * zona,
                         codigo_ + 2 * zona};
    const double abaixo = yCodigo + codigo_ + zona;
    blocos_ = {TRetanguloMm{borda, y + logotipo + sobLogotipo, largura - 2 * borda, titulo},
               TRetanguloMm{borda, abaixo, largura - 2 * borda, destaque},
               TRetanguloMm{borda, abaixo + destaque + entreTextos, largura - 2 * borda, legenda}};
}

int TLayoutDaFolha::Paginas(int cartoes) const {
    if (cartoes <= 0)
        return 0;
    // Rounds up after counting the places skipped before the first card. With 30 places and
    // --inicio=7, 24 cards give (6 + 24 + 29) / 30 = 1 page and 25 give 2.
    return (opcoes_.inicio - 1 + cartoes + CartoesPorPagina() - 1) / CartoesPorPagina();
}

TLugarDoCartao TLayoutDaFolha::LugarNaPagina(int posicao) const {
    const int coluna = posicao % colunas_;
    const int linha = posicao / colunas_;
    TLugarDoCartao lugar;
    TRetanguloMm& c = lugar.cartao;
    if (modelo_.Livre())
        c = {esquerda_ + coluna * larguraDoCartao_, topo_ + linha * alturaDoCartao_,
             larguraDoCartao_, alturaDoCartao_};
    else
        c = {esquerda_ + coluna * modelo_.passoXMm, topo_ + linha * modelo_.passoYMm,
             modelo_.larguraMm, modelo_.alturaMm};
    lugar.quadrado = Movido(quadradoNoCartao_, c.x, c.y);
    lugar.codigo = Centrado(lugar.quadrado, codigo_);
    lugar.titulo = Movido(blocos_[0], c.x, c.y);
    lugar.destaque = Movido(blocos_[1], c.x, c.y);
    lugar.legenda = Movido(blocos_[2], c.x, c.y);
    lugar.logotipo = Movido(logotipoNoCartao_, c.x, c.y);
    // The texts' box: what their blocks cover.
    std::optional<TRetanguloMm> caixa;
    for (const TRetanguloMm* bloco :
         {&lugar.logotipo, &lugar.titulo, &lugar.destaque, &lugar.legenda}) {
        if (bloco->altura <= 0)
            continue;
        if (!caixa) {
            caixa = *bloco;
            continue;
        }
        const double x = std::min(caixa->x, bloco->x);
        const double y = std::min(caixa->y, bloco->y);
        const double direita = std::max(caixa->x + caixa->largura, bloco->x + bloco->largura);
        const double base = std::max(caixa->y + caixa->altura, bloco->y + bloco->altura);
        caixa = TRetanguloMm{x, y, direita - x, base - y};
    }
    lugar.caixaDosTextos = caixa.value_or(lugar.codigo);
    return lugar;
}

TLugarDoCartao TLayoutDaFolha::Lugar(int indice) const {
    const int posicao = opcoes_.inicio - 1 + indice;
    TLugarDoCartao lugar = LugarNaPagina(posicao % CartoesPorPagina());
    lugar.pagina = posicao / CartoesPorPagina();
    lugar.posicao = posicao % CartoesPorPagina() + 1;
    return lugar;
}

std::vector<TTextoNaPagina> TLayoutDaFolha::Textos(int indice, const TCartao& cartao) const {
    const TLugarDoCartao lugar = Lugar(indice);
    const std::string* modelos[] = {&opcoes_.titulo, &opcoes_.destaque, &opcoes_.legenda};
    const TRetanguloMm* blocos[] = {&lugar.titulo, &lugar.destaque, &lugar.legenda};
    std::vector<TTextoNaPagina> linhas;
    for (std::size_t parte = 0; parte < textos_.size(); ++parte) {
        const TTextoDaFolha& texto = textos_[parte];
        if (texto.corpoPt <= 0 || !texto.cabe)
            continue;
        const TRetanguloMm& bloco = *blocos[parte];
        const double corpoMm = texto.corpoPt * kMmPorPt;
        double base = bloco.y + texto.tinta.acima * corpoMm;
        for (std::string& linha : texto.LinhasDe(Legenda(*modelos[parte], cartao.endereco))) {
            const double largura = Fonte(texto.negrito).LarguraEm(linha) * corpoMm;
            const double x = textosAoLado_ ? bloco.x : bloco.x + (bloco.largura - largura) / 2;
            linhas.push_back({std::move(linha), x, base, texto.corpoPt, texto.negrito, false});
            base += Fonte(texto.negrito).EntreLinhas() * corpoMm;
        }
    }
    return linhas;
}

std::optional<TSegmentoMm> TLayoutDaFolha::Dobra() const {
    if (!Mesa())
        return std::nullopt;
    const double y = alturaDaPagina_ / 2 + opcoes_.deslocamentoYMm;
    return TSegmentoMm{kAreaSemImpressaoMm, y, larguraDaPagina_ - kAreaSemImpressaoMm, y};
}

TRetanguloMm TLayoutDaFolha::Girado(const TRetanguloMm& r) const {
    return {larguraDaPagina_ + 2 * opcoes_.deslocamentoXMm - r.x - r.largura,
            alturaDaPagina_ + 2 * opcoes_.deslocamentoYMm - r.y - r.altura, r.largura, r.altura};
}

std::vector<TSegmentoMm> TLayoutDaFolha::Marcas(int primeira, int ultima) const {
    // The marks sit outside the whole grid, so that a page only partly
    // filled has none where its unused cards would be.
    const int linhaDaPrimeira = primeira / colunas_;
    const int linhaDaUltima = ultima / colunas_;
    const bool umaLinha = linhaDaPrimeira == linhaDaUltima;
    const int colunaDaPrimeira = umaLinha ? primeira % colunas_ : 0;
    const int colunaDaUltima = umaLinha ? ultima % colunas_ : colunas_ - 1;
    const double direita = esquerda_ + colunas_ * larguraDoCartao_;
    const double base = topo_ + linhas_ * alturaDoCartao_;
    const double perto = kAfastamentoDaMarcaMm;
    const double longe = kAfastamentoDaMarcaMm + kComprimentoDaMarcaMm;

    std::vector<TSegmentoMm> marcas;
    // Columns have one edge more than their number, hence the + 1. Neighbours share an edge and
    // its pair of marks; a single card gets 2 pairs here and 2 from its row, 8 marks.
    for (int coluna = colunaDaPrimeira; coluna <= colunaDaUltima + 1; ++coluna) {
        const double x = esquerda_ + coluna * larguraDoCartao_;
        marcas.push_back({x, topo_ - longe, x, topo_ - perto});
        marcas.push_back({x, base + perto, x, base + longe});
    }
    for (int linha = linhaDaPrimeira; linha <= linhaDaUltima + 1; ++linha) {
        const double y = topo_ + linha * alturaDoCartao_;
        marcas.push_back({esquerda_ - longe, y, esquerda_ - perto, y});
        marcas.push_back({direita + perto, y, direita + longe, y});
    }
    return marcas;
}

std::vector<TSegmentoMm> TLayoutDaFolha::MarcasDeCorte(int pagina, int cartoes) const {
    // A label sheet leaves larguraDoCartao_ and alturaDoCartao_ at 0, and Marcas builds on both,
    // so it must be called only for a free sheet.
    if (!modelo_.Livre() || !opcoes_.marcasDeCorte)
        return {};
    const int vazias = opcoes_.inicio - 1; // places left unused on the first page
    const int primeira = pagina == 0 ? vazias : 0;
    // With 20 places, --inicio=7 and 20 cards, page 0 runs from 6 to 19 and page 1 from 0 to 6 +
    // 20 - 1 - 20 = 5. A page after the last card gets a negative end and so no marks.
    const int ultima =
        std::min(CartoesPorPagina() - 1, vazias + cartoes - 1 - pagina * CartoesPorPagina());
    if (ultima < primeira)
        return {};
    std::vector<TSegmentoMm> marcas;
    for (const TSegmentoMm& marca : Marcas(primeira, ultima))
        if (const auto dentro = Dentro(marca, AreaImpressa(larguraDaPagina_, alturaDaPagina_)))
            marcas.push_back(*dentro);
    return marcas;
}

std::optional<std::string> TLayoutDaFolha::Recusa() const {
    if (opcoes_.inicio > CartoesPorPagina())
        return "Opção inválida: \"--inicio=" + std::to_string(opcoes_.inicio) +
               "\". --inicio aceita de 1 a " + std::to_string(CartoesPorPagina()) +
               " neste modelo (ex.: --inicio=7).";

    if (const auto texto = TextoQueNaoCabe()) {
        struct TNome {
            const char* opcao;
            const char* oQue;
            const std::string& modelo;
        };
        const TNome nomes[] = {{"titulo", "O título", opcoes_.titulo},
                               {"destaque", "O destaque", opcoes_.destaque},
                               {"legenda", "A legenda", opcoes_.legenda}};
        const TNome& nome = nomes[static_cast<std::size_t>(texto->parte)];
        return "Opção inválida: \"--" + std::string(nome.opcao) + "=" + nome.modelo + "\". " +
               nome.oQue + " \"" + texto->maisLongo + "\" " + texto->porque;
    }

    const std::string inicio = "A folha não cabe na área que as impressoras imprimem: ";
    const std::string ajuste = " Ajuste o tamanho do código, os deslocamentos ou o modelo.";
    std::vector<TLugarDoCartao> lugares;
    for (int posicao = 0; posicao < CartoesPorPagina(); ++posicao)
        lugares.push_back(LugarNaPagina(posicao));
    if (Mesa()) {
        // The face turned above the fold.
        TLugarDoCartao girado = lugares.front();
        for (TRetanguloMm* r :
             {&girado.cartao, &girado.quadrado, &girado.codigo, &girado.caixaDosTextos})
            *r = Girado(*r);
        lugares.push_back(girado);
    }
    for (const TLugarDoCartao& lugar : lugares) {
        if (modelo_.Livre()) {
            const auto [distancia, borda] =
                BordaMaisPerto(lugar.cartao, larguraDaPagina_, alturaDaPagina_);
            if (distancia < -1e-9)
                return inicio + "o cartão sairia pela borda " + borda + " do papel." + ajuste;
        }
        // What is said of each, and the plural's ending of its verbs.
        for (const auto& [tinta, oQue, plural] :
             {std::tuple{lugar.codigo, "o código", ""},
              std::tuple{lugar.caixaDosTextos, "os textos", "m"}}) {
            const auto [distancia, borda] =
                BordaMaisPerto(tinta, larguraDaPagina_, alturaDaPagina_);
            if (distancia < 0)
                return inicio + oQue + " sairia" + plural + " pela borda " + borda + " do papel." +
                       ajuste;
            if (distancia < kAreaSemImpressaoMm - 1e-9)
                return inicio + oQue + " ficaria" + plural + " a " + Milimetros(distancia) +
                       " mm da borda " + borda +
                       " do papel, e nada é impresso a menos de 4 mm da borda." + ajuste;
        }
        const auto [distancia, borda] =
            BordaMaisPerto(lugar.quadrado, larguraDaPagina_, alturaDaPagina_);
        if (distancia < -1e-9)
            return std::string("A folha não cabe no papel: a zona de silêncio do código sairia "
                               "pela borda ") +
                   borda + "." + ajuste;
    }
    if (modelo_.Livre() && opcoes_.marcasDeCorte) {
        for (const TSegmentoMm& marca : Marcas(0, CartoesPorPagina() - 1)) {
            const auto dentro = Dentro(marca, AreaImpressa(larguraDaPagina_, alturaDaPagina_));
            if (!dentro || Comprimento(*dentro) < kMenorMarcaMm - 1e-9)
                return inicio + "as marcas de corte ficariam a menos de 4 mm da borda do papel." +
                       ajuste + " Ou tire as marcas.";
        }
    }
    return std::nullopt;
}

std::optional<TLayoutDaFolha::TTextoQueNaoCabe> TLayoutDaFolha::TextoQueNaoCabe() const {
    for (std::size_t parte = 0; parte < textos_.size(); ++parte) {
        const TTextoDaFolha& texto = textos_[parte];
        if (texto.cabe)
            continue;
        // The longest of the sheet's texts names the refusal.
        const bool negrito = texto.negrito;
        const std::string& maisLongo = *std::max_element(
            de_[parte].begin(), de_[parte].end(), [&](const std::string& a, const std::string& b) {
                return Fonte(negrito).LarguraEm(a) < Fonte(negrito).LarguraEm(b);
            });
        const TRetanguloMm cartao = LugarNaPagina(0).cartao;
        const char* const minusculos[] = {"o título", "o destaque", "a legenda"};
        const double menor = parte == static_cast<std::size_t>(TParteDoTexto::Destaque)
                                 ? menorDestaque_
                                 : kMenorCorpoDaLegendaPt;
        const std::string lugar = Mesa()            ? "num display"
                                  : modelo_.Livre() ? "num cartão"
                                                    : "numa etiqueta";
        return TTextoQueNaoCabe{static_cast<TParteDoTexto>(parte), maisLongo,
                                "não cabe " + lugar + " de " + Milimetros(cartao.largura) + " × " +
                                    Milimetros(cartao.altura) + " mm, nem em duas linhas de " +
                                    vcl::Format("%g", menor) + " pt. Encurte " + minusculos[parte] +
                                    " ou escolha um código ou um modelo maior."};
    }
    return std::nullopt;
}
