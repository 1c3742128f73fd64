/*
 * Ties menu items to the work they start: one table gives each item its menu path, field name,
 * optional shortcut and a command that takes the main window. Control goes from the chosen entry
 * into its command, which either calls a member of the main window, such as undo or a transform on
 * the sheet, or opens an analysis, plot or tool window through the window template. A few entries
 * carry their own lambda because they pass an argument or use a global form pointer. The table
 * itself keeps no sheet state: selection, data and undo history are reached through the TmainForm
 * reference passed at the call.
 */
#include "app/menudispatch.h"

#include "analyses/anova/ancovaForm.h"
#include "analyses/anova/anovaForm.h"
#include "analyses/anova/intraclassForm.h"
#include "analyses/anova/onewayRepmeasForm.h"
#include "analyses/anova/twowayANOVAForm.h"
#include "analyses/anova/twowaynorepForm.h"
#include "analyses/anova/twowayrepmeasForm.h"
#include "analyses/association/contingencyForm.h"
#include "analyses/association/correlationForm.h"
#include "analyses/association/countratioForm.h"
#include "analyses/association/mantelhaenszelForm.h"
#include "analyses/association/multiplepropForm.h"
#include "analyses/association/proportionForm.h"
#include "analyses/association/riskoddsForm.h"
#include "analyses/association/survivalForm.h"
#include "analyses/clustering/anosimForm.h"
#include "analyses/clustering/clusterForm.h"
#include "analyses/clustering/genestatForm.h"
#include "analyses/clustering/kmeansForm.h"
#include "analyses/clustering/mantelForm.h"
#include "analyses/clustering/neighjoinForm.h"
#include "analyses/clustering/permanovaForm.h"
#include "analyses/clustering/similarityForm.h"
#include "analyses/clustering/simperForm.h"
#include "analyses/clustering/twowayanosimForm.h"
#include "analyses/curvefit/abundanceForm.h"
#include "analyses/curvefit/changepointForm.h"
#include "analyses/curvefit/deboorForm.h"
#include "analyses/curvefit/loessForm.h"
#include "analyses/curvefit/logspiralForm.h"
#include "analyses/curvefit/mixtureForm.h"
#include "analyses/curvefit/nonlinearForm.h"
#include "analyses/curvefit/polynomialForm.h"
#include "analyses/curvefit/sinusoidalForm.h"
#include "analyses/curvefit/speciespackForm.h"
#include "analyses/discriminant/boxmForm.h"
#include "analyses/discriminant/cabfacForm.h"
#include "analyses/discriminant/discrimForm.h"
#include "analyses/discriminant/manovaForm.h"
#include "analyses/discriminant/multinormForm.h"
#include "analyses/discriminant/pairhotelForm.h"
#include "analyses/discriminant/plsForm.h"
#include "analyses/diversity/betadivForm.h"
#include "analyses/diversity/distinctForm.h"
#include "analyses/diversity/divcompareForm.h"
#include "analyses/diversity/diversityForm.h"
#include "analyses/diversity/divfamilyForm.h"
#include "analyses/diversity/divttestForm.h"
#include "analyses/diversity/quadratForm.h"
#include "analyses/diversity/rarefactForm.h"
#include "analyses/diversity/samprarefactForm.h"
#include "analyses/diversity/sheForm.h"
#include "analyses/landmarks/land2dCACForm.h"
#include "analyses/landmarks/landlink3dForm.h"
#include "analyses/landmarks/landlinregForm.h"
#include "analyses/landmarks/landlinreg3dForm.h"
#include "analyses/landmarks/landmark3dCACForm.h"
#include "analyses/landmarks/landpca3dForm.h"
#include "analyses/landmarks/landpcaForm.h"
#include "analyses/landmarks/landTPSForm.h"
#include "analyses/landmarks/landtransForm.h"
#include "analyses/landmarks/procrustesForm.h"
#include "analyses/landmarks/remsizedistForm.h"
#include "analyses/ordination/caForm.h"
#include "analyses/ordination/ccaForm.h"
#include "analyses/ordination/dcaForm.h"
#include "analyses/ordination/nmdsForm.h"
#include "analyses/ordination/pcaForm.h"
#include "analyses/ordination/pcoForm.h"
#include "analyses/ordination/seriationForm.h"
#include "analyses/outlines/efacacForm.h"
#include "analyses/outlines/efacoeffForm.h"
#include "analyses/outlines/efapcaForm.h"
#include "analyses/outlines/hangleForm.h"
#include "analyses/regression/cabreconForm.h"
#include "analyses/regression/glimForm.h"
#include "analyses/regression/linmodForm.h"
#include "analyses/regression/linmultimultiForm.h"
#include "analyses/regression/linmultipleForm.h"
#include "analyses/regression/linmultivarForm.h"
#include "analyses/regression/matForm.h"
#include "analyses/regression/waPLSForm.h"
#include "analyses/spatial/circcorrForm.h"
#include "analyses/spatial/circoneForm.h"
#include "analyses/spatial/circtwoForm.h"
#include "analyses/spatial/coordtransForm.h"
#include "analyses/spatial/corrlengthForm.h"
#include "analyses/spatial/griddingForm.h"
#include "analyses/spatial/kerneldens2dForm.h"
#include "analyses/spatial/mstForm.h"
#include "analyses/spatial/neighbourForm.h"
#include "analyses/spatial/pointalignForm.h"
#include "analyses/spatial/quadratcountForm.h"
#include "analyses/spatial/ripleyForm.h"
#include "analyses/spatial/spatautocorrForm.h"
#include "analyses/spatial/sphericalForm.h"
#include "analyses/spectral/multitaperForm.h"
#include "analyses/spectral/pointspectrumForm.h"
#include "analyses/spectral/redfitForm.h"
#include "analyses/spectral/spectralForm.h"
#include "analyses/spectral/stftForm.h"
#include "analyses/spectral/walshForm.h"
#include "analyses/spectral/waveletForm.h"
#include "analyses/spectral/waveletunequalForm.h"
#include "analyses/stratigraphy/conopForm.h"
#include "analyses/stratigraphy/rangeconfForm.h"
#include "analyses/stratigraphy/rangefreeForm.h"
#include "analyses/stratigraphy/rankingForm.h"
#include "analyses/stratigraphy/stratchartForm.h"
#include "analyses/stratigraphy/unitaryForm.h"
#include "analyses/timeseries/armaForm.h"
#include "analyses/timeseries/autoassocForm.h"
#include "analyses/timeseries/autocorrForm.h"
#include "analyses/timeseries/crosscorrForm.h"
#include "analyses/timeseries/filterForm.h"
#include "analyses/timeseries/insolationForm.h"
#include "analyses/timeseries/mannkendallForm.h"
#include "analyses/timeseries/mantelcorrForm.h"
#include "analyses/timeseries/markovForm.h"
#include "analyses/timeseries/pointeventsForm.h"
#include "analyses/timeseries/runsForm.h"
#include "analyses/timeseries/smoothForm.h"
#include "analyses/timeseries/timetransForm.h"
#include "analyses/univariate/FandtForm.h"
#include "analyses/univariate/combineErrorsForm.h"
#include "analyses/univariate/normalityForm.h"
#include "analyses/univariate/onesampleForm.h"
#include "analyses/univariate/twosampleForm.h"
#include "analyses/univariate/twosamplepairedForm.h"
#include "analyses/univariate/unisummaryForm.h"
#include "app/aboutForm.h"
#include "app/basketForm.h"
#include "app/boxcoxForm.h"
#include "app/counterForm.h"
#include "app/expressionForm.h"
#include "app/helpForm.h"
#include "app/mainForm.h"
#include "app/reginterpolForm.h"
#include "app/removenodataForm.h"
#include "app/rowcolsymForm.h"
#include "plots/boxplotForm.h"
#include "plots/bubbleplotForm.h"
#include "plots/graphForm.h"
#include "plots/graphXYerrorForm.h"
#include "plots/graphxyForm.h"
#include "plots/histogramForm.h"
#include "plots/matrixplotForm.h"
#include "plots/mosaicForm.h"
#include "plots/networkForm.h"
#include "plots/normprobForm.h"
#include "plots/paramsurfaceForm.h"
#include "plots/percentilesForm.h"
#include "plots/piechartForm.h"
#include "plots/plot3dForm.h"
#include "plots/polarplotForm.h"
#include "plots/radarForm.h"
#include "plots/stackedchartForm.h"
#include "plots/surfaceForm.h"
#include "plots/ternaryForm.h"
#include "widgets/formregistry.h"
#include "widgets/windowedge.h"
#include "workbench/sheettransforms.h"

// Giving an item its command (the item is enabled from then on):
// - a window: include its header above and put window<TxxxForm> in place of the item's nullptr;
// - a command of the main window: [](TmainForm& m) { m.MenuItemFillClick(); };
// - the few that depart from the window rule, for example
//   [](TmainForm& m) { runcommand([&m] { findorcreateform<Tlandlink3dForm>(&m)->execute(2); }); }.
namespace {
// Finds the one window of class T (or creates it, owned by the main window) and lets it read the
// selection, check it, compute and show itself, at the window edge: a computation that throws
// ends the command with one message.
template <class T>
void window(TmainForm& m)
{
  // Finding or creating the form happens inside the lambda, so an exception from T's constructor
  // is handled at the same edge as one from execute(). Only forms whose execute() can be called
  // without arguments fit here; the landmark line editor needs 2 or 3 and so has its own lambdas
  // in the table. T must be a complete type where the table names window<T>, which is why each
  // form's header is included above. Because an existing window is found again, a second choice of
  // the same item calls execute() on that window, and a form must be able to run repeatedly.
  runcommand([&m] { findorcreateform<T>(&m)->execute(); });
}
} // namespace

// A command that returns at once and leaves the sheet and windows alone. An entry that names it
// differs from one with nullptr: the pointer is not null, so the item counts as having a command
// and is enabled, yet choosing it has no effect. The Google Maps and Open scripting entries use
// it.
void donothing(TmainForm&) {}

// The table is built on the first call and lives until the program ends, so references to it and
// its entries stay valid. In a path, '>' separates menu levels: "Edit>Rearrange>Sort ascending" is
// the item Sort ascending in the sub-menu Rearrange of Edit. A '>' inside a caption would
// therefore read as another level. Field names are the keys for TmainForm::menuitem, so they must
// stay unique and change together with their callers. Alternative shortcuts share one string, as
// in "Ctrl+Y; Ctrl+Shift+Z". The expression entry discards the result of new and then uses
// expressionForm, so it relies on the constructor setting that global.
const std::vector<MenuEntry>& menuentries()
{
  // clang-format off
  static const std::vector<MenuEntry> entries = {
    {"File>New", "MenuNew", nullptr, [](TmainForm& m) { m.MenuNewClick(); }},
    {"File>Open ...", "MenuOpen", "Ctrl+O", [](TmainForm& m) { m.MenuOpenClick(); }},
    {"File>Save", "MenuSave", "Ctrl+S", [](TmainForm& m) { m.MenuSaveClick(); }},
    {"File>Save as ...", "MenuSaveAs", nullptr, [](TmainForm& m) { m.MenuSaveAsClick(); }},
    {"File>Exit", "MenuExit", "Ctrl+Q", [](TmainForm& m) { m.MenuExitClick(); }},

    {"Edit>Undo", "undoMenuItem", "Ctrl+Z", [](TmainForm& m) { m.undo(); }},
    {"Edit>Redo", "redoMenuItem", "Ctrl+Y; Ctrl+Shift+Z", [](TmainForm& m) { m.redo(); }},
    {"Edit>Cut", "MenuItemCut", "Ctrl+X", [](TmainForm& m) { m.MenuItemCutClick(); }},
    {"Edit>Copy", "MenuItemCopy", "Ctrl+C", [](TmainForm& m) { m.MenuItemCopyClick(); }},
    {"Edit>Paste", "MenuItemPaste", "Ctrl+V", [](TmainForm& m) { m.MenuItemPasteClick(); }},
    {"Edit>Select all", "MenuItemSelall", "Ctrl+A", [](TmainForm& m) { m.MenuItemSelallClick(); }},
    {"Edit>Insert more rows ...", "MenuItemInsertrows", nullptr, [](TmainForm& m) { m.MenuItemInsertrowsClick(); }},
    {"Edit>Insert more columns ...", "MenuItemInsertcols", nullptr, [](TmainForm& m) { m.MenuItemInsertcolsClick(); }},
    {"Edit>Remove", "MenuItemRemove", nullptr, [](TmainForm& m) { m.MenuItemRemoveClick(); }},
    {"Edit>Remove uninformative rows/columns ...", "MenuItemRemovenodata", nullptr, window<TremovenodataForm>},
    {"Edit>Row colors/symbols ...", "MenuItemRowcolsym", nullptr, window<TrowcolsymForm>},
    {"Edit>Find ...", "MenuItemFind", nullptr, [](TmainForm& m) { m.MenuItemFindClick(); }},
    {"Edit>Replace ...", "MenuItemReplace", nullptr, [](TmainForm& m) { m.MenuItemReplaceClick(); }},
    {"Edit>Fill ...", "MenuItemFill", nullptr, [](TmainForm& m) { m.MenuItemFillClick(); }},
    {"Edit>Counter ...", "MenuItemCounter", nullptr, window<TcounterForm>},
    {"Edit>Rearrange>Transpose", "MenuItemTranspose", nullptr, [](TmainForm& m) { m.MenuItemTransposeClick(); }},
    {"Edit>Rearrange>Grouped columns to multivar ...", "MenuItemGroupcolMulti", nullptr, [](TmainForm& m) { m.MenuItemGroupcolMultiClick(); }},
    {"Edit>Rearrange>Grouped rows to multivar ...", "MenuItemGrouprowMultivar", nullptr, [](TmainForm& m) { m.MenuItemGrouprowMultivarClick(); }},
    {"Edit>Rearrange>Observations to contingency table", "MenuItemNomtoConting", nullptr, [](TmainForm& m) { m.MenuItemNomtoContingClick(); }},
    {"Edit>Rearrange>Stack grouped rows into columns", "MenuItemStackGroups", nullptr, [](TmainForm& m) { m.MenuItemStackGroupsClick(); }},
    {"Edit>Rearrange>Value pairs to matrix", "MenuItemValuePairs", nullptr, [](TmainForm& m) { m.MenuItemValuePairsClick(); }},
    {"Edit>Rearrange>Sort ascending", "sortascMenuItem", nullptr, [](TmainForm& m) { m.sortascMenuItemClick(); }},
    {"Edit>Rearrange>Sort descending", "MenuItemSortdesc", nullptr, [](TmainForm& m) { m.MenuItemSortdescClick(); }},

    {"Transform>Log", "MenuItemLogtrans", nullptr, [](TmainForm& m) { m.transformcommand(QStringLiteral("Log-transforming ..."), logtransformwork); }},
    {"Transform>Subtract mean", "MenuItemSubtractmean", nullptr, [](TmainForm& m) { m.transformcommand(QStringLiteral("Subtracting the mean ..."), subtractmeanwork); }},
    {"Transform>Remove trend", "MenuItemRemovetrend", nullptr, [](TmainForm& m) { m.transformcommand(QStringLiteral("Removing the trend ..."), removetrendwork); }},
    {"Transform>Convert to ranks", "MenuItemRank", nullptr, [](TmainForm& m) { m.transformcommand(QStringLiteral("Converting to ranks ..."), converttorankswork); }},
    {"Transform>Row percentage", "MenuItemRowperc", nullptr, [](TmainForm& m) { m.transformcommand(QStringLiteral("Computing row percentages ..."), rowpercentagework); }},
    {"Transform>Row normalize length", "MenuItemRownormalize", nullptr, [](TmainForm& m) { m.transformcommand(QStringLiteral("Normalizing row lengths ..."), rownormalizelengthwork); }},
    {"Transform>Box-Cox", "MenuItemBoxcox", nullptr, window<TboxcoxForm>},
    {"Transform>Remove size from distances", "MenuItemRemsizedist", nullptr, window<TremsizedistForm>},
    {"Transform>Landmarks>Procrustes (2D+3D)", "MenuItemProcrustes", nullptr, window<TprocrustesForm>},
    {"Transform>Landmarks>Bookstein fitting (2D)", "MenuItemBookstein", nullptr, [](TmainForm& m) { m.transformcommand(QStringLiteral("Bookstein fitting ..."), booksteinfitwork); }},
    {"Transform>Landmarks>Transform (2D)", "MenuItemLandtrans", nullptr, window<TlandtransForm>},
    {"Transform>Regular interpolation", "MenuItemReginterpol", nullptr, window<TreginterpolForm>},
    {"Transform>Evaluate expression", "MenuItemExpression", nullptr, [](TmainForm& m) { runcommand([&m] { if (!expressionForm) new TexpressionForm(&m); expressionForm->execute(); }); }},

    {"Plot>Graph", "Graph", nullptr, window<TgraphForm>},
    {"Plot>XY graph", "XYGraph", nullptr, window<TgraphxyForm>},
    {"Plot>XY with error bars", "XYGraphError", nullptr, window<TgraphXYerrorForm>},
    {"Plot>Histogram", "Histogram", nullptr, window<ThistogramForm>},
    {"Plot>Barchart/Boxplot", "Boxplot", nullptr, window<TboxplotForm>},
    {"Plot>Pie chart", "MenuItemPiechart", nullptr, window<TpiechartForm>},
    {"Plot>Stacked chart", "Stackedchart", nullptr, window<TstackedchartForm>},
    {"Plot>Percentiles", "Percentiles", nullptr, window<TpercentilesForm>},
    {"Plot>Normal probability plot", "Normalprob", nullptr, window<TnormprobForm>},
    {"Plot>Ternary plot", "Ternary", nullptr, window<TternaryForm>},
    {"Plot>Bubble plot", "Bubble", nullptr, window<TbubbleplotForm>},
    {"Plot>Matrix plot", "Matrixplot", nullptr, window<TmatrixplotForm>},
    {"Plot>Mosaic plot", "MenuItemMosaic", nullptr, window<TmosaicForm>},
    {"Plot>Radar chart", "MenuItemRadar", nullptr, window<TradarForm>},
    {"Plot>Polar plot", "MenuItemPolar", nullptr, window<TpolarplotForm>},
    {"Plot>Network plot", "MenuItemNetwork", nullptr, window<TnetworkForm>},
    {"Plot>3D plots>Scatter/bubble/line", "MenuItem3dPlot", nullptr, window<Tplot3dForm>},
    {"Plot>3D plots>Surface plot", "MenuItemSurface", nullptr, window<TsurfaceForm>},
    {"Plot>3D plots>Parametric surface", "MenuItemParamsurf", nullptr, window<TparamsurfaceForm>},
    {"Plot>Graphics basket", "MenuItemBasket", nullptr, [](TmainForm&) { if (basketForm) { basketForm->show(); basketForm->raise(); basketForm->activateWindow(); } }},

    {"Univariate>Summary statistics", "MenuItemUnisummary", nullptr, window<TunisummaryForm>},
    {"Univariate>One-sample tests (t, Wilcoxon, single-case)", "MenuItemOnesample", nullptr, window<TonesampleForm>},
    {"Univariate>Two-sample tests>Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)", "MenuItemTwosample", nullptr, window<TtwosampleForm>},
    {"Univariate>Two-sample tests>Two-sample paired tests", "MenuItemTwosamplepaired", nullptr, window<TtwosamplepairedForm>},
    {"Univariate>Two-sample tests>F and t tests from parameters", "MenuItemFandt", nullptr, window<TFandtForm>},
    {"Univariate>ANOVA etc. (several samples)>Several-sample tests (ANOVA, Kruskal-Wallis)", "MenuItemANOVA", nullptr, window<TANOVAForm>},
    {"Univariate>ANOVA etc. (several samples)>Several-sample repeated measures tests", "MenuItemOnewayrepmeas", nullptr, window<TonewayrepmeasForm>},
    {"Univariate>ANOVA etc. (several samples)>Two-way ANOVA", "MenuItemTwowayANOVA", nullptr, window<TtwowayANOVAForm>},
    {"Univariate>ANOVA etc. (several samples)>Two-way ANOVA without replication", "MenuItemTwowaynorep", nullptr, window<TtwowaynorepForm>},
    {"Univariate>ANOVA etc. (several samples)>Two-way repeated measures ANOVA", "MenuItemTwowayrepmeas", nullptr, window<TtwowayrepmeasForm>},
    {"Univariate>ANOVA etc. (several samples)>One-way ANCOVA", "MenuItemAncova", nullptr, window<TancovaForm>},
    {"Univariate>Correlation", "MenuItemCorrelation", nullptr, window<TcorrelationForm>},
    {"Univariate>Intraclass correlation", "MenuItemIntraclass", nullptr, window<TintraclassForm>},
    {"Univariate>Normality tests", "MenuItemNormality", nullptr, window<TnormalityForm>},
    {"Univariate>Contingency table (chi^2 etc.)", "MenuItemContingency", nullptr, window<TcontingencyForm>},
    {"Univariate>Mantel-Cochran-Haenszel test", "MenuItemMantelcochran", nullptr, window<TmantelcochranForm>},
    {"Univariate>Risk/odds", "MenuItemRiskodds", nullptr, window<TriskoddsForm>},
    {"Univariate>Single proportion test", "MenuItemProportion", nullptr, window<TproportionForm>},
    {"Univariate>Multiple proportion CIs", "MenuItemMultipleprop", nullptr, window<TmultiplepropForm>},
    {"Univariate>Ratios of counts CI", "MenuItemCountratio", nullptr, window<TcountratioForm>},
    {"Univariate>Survival analysis", "MenuItemSurvival", nullptr, window<TsurvivalForm>},
    {"Univariate>Combine errors", "MenuItemCombineErrors", nullptr, window<TcombineErrorsForm>},

    {"Multivariate>Ordination>Principal components (PCA)", "MenuItemPCA", nullptr, window<TpcaForm>},
    {"Multivariate>Ordination>Principal coordinates (PCoA)", "MenuItemPCoA", nullptr, window<TpcoForm>},
    {"Multivariate>Ordination>Non-metric MDS", "MenuItemNMDS", nullptr, window<TnmdsForm>},
    {"Multivariate>Ordination>Correspondence (CA)", "MenuItemCA", nullptr, window<TcorrespondForm>},
    {"Multivariate>Ordination>Detrended correspondence (DCA)", "MenuItemDetrend", nullptr, window<TdetrendForm>},
    {"Multivariate>Ordination>Canonical correspondence (CCA)", "MenuItemCCA", nullptr, window<TccaForm>},
    {"Multivariate>Ordination>Seriation", "MenuItemSeriation", nullptr, window<TseriationForm>},
    {"Multivariate>Ordination>Discriminant analysis (LDA)", "MenuItemDiscrim", nullptr, window<TdiscrimForm>},
    {"Multivariate>Ordination>Partial Least Squares (PLS)", "MenuItemPLS", nullptr, window<TplsForm>},
    {"Multivariate>Ordination>Factor analysis (CABFAC)", "MenuItemCABFAC", nullptr, window<TcabfacForm>},
    {"Multivariate>Clustering>Classical", "MenuItemClassicCluster", nullptr, window<TclusterForm>},
    {"Multivariate>Clustering>Neighbour  joining", "MenuItemNeighbourJoin", nullptr, window<TneighjoinForm>},
    {"Multivariate>Clustering>K-means", "MenuItemKmeans", nullptr, window<TkmeansForm>},
    {"Multivariate>Tests>Multivariate normality", "MenuItemMultinorm", nullptr, window<TmultinormForm>},
    {"Multivariate>Tests>Box's M for equal var-covar", "MenuItemBoxM", nullptr, window<TboxmForm>},
    {"Multivariate>Tests>MANOVA", "MenuItemMANOVA", nullptr, window<TmanovaForm>},
    {"Multivariate>Tests>One-way ANOSIM", "MenuItemOneANOSIM", nullptr, window<TanosimForm>},
    {"Multivariate>Tests>One-way PERMANOVA", "MenuItemOnePermanova", nullptr, window<TpermanovaForm>},
    {"Multivariate>Tests>Two-way ANOSIM", "MenuItemTwoANOSIM", nullptr, window<TtwowayanosimForm>},
    {"Multivariate>Tests>Two-way ANOSIM without replication", "MenuItemtwowayANOSIMnorep", nullptr, window<TtwowayanosimNorepForm>},
    {"Multivariate>Tests>Two-way PERMANOVA", "MenuItemTwoPermanova", nullptr, window<TtwowaypermanovaForm>},
    {"Multivariate>Tests>Mantel test", "MenuItemMantel", nullptr, window<TmantelForm>},
    {"Multivariate>Tests>SIMPER", "MenuItemSimper", nullptr, window<TsimperForm>},
    {"Multivariate>Tests>Paired Hotelling", "MenuPairhotel", nullptr, window<TpairhotelForm>},
    {"Multivariate>Calibration>Modern Analog Technique", "MenuItemMAT", nullptr, window<TmatForm>},
    {"Multivariate>Calibration>WA-PLS", "MenuItemWAPLS", nullptr, window<TwaPLSForm>},
    {"Multivariate>Calibration>Reconstruction from CABFAC", "MenuItemCabrecon", nullptr, window<TcabreconForm>},
    {"Multivariate>Similarity and distance indices", "MenuItemSimilarity", nullptr, window<TsimilarityForm>},
    {"Multivariate>Genetic sequence stats", "MenuItemGenetic", nullptr, window<TgenestatForm>},

    {"Model>Linear>Bivariate", "MenuItemLinmod", nullptr, window<TlinmodForm>},
    {"Model>Linear>Multivariate (1 independent, n dependent)", "MenuItemLinmultivar", nullptr, window<TlinmultivarForm>},
    {"Model>Linear>Multiple (1 dependent, n independent)", "MenuItemMultiple", nullptr, window<TlinmultipleForm>},
    {"Model>Linear>Multivariate multiple (m indep., n dep.)", "MenuItemLinmultimulti", nullptr, window<TlinmultimultiForm>},
    {"Model>Linear>Generalized Linear Model", "MenuItemGlim", nullptr, window<TglimForm>},
    {"Model>Polynomial", "MenuItemPolynomial", nullptr, window<TpolynomialForm>},
    {"Model>Nonlinear fit", "MenuItemNonlinear", nullptr, window<TnonlinearForm>},
    {"Model>Sum-of-sinusoids", "MenuItemSinusoidal", nullptr, window<TsinusoidalForm>},
    {"Model>Smoothing spline", "MenuItemDeboor", nullptr, window<TdeboorForm>},
    {"Model>LOESS smoothing", "MenuItemLoess", nullptr, window<TloessForm>},
    {"Model>Abundance distribution", "MenuItemAbundance", nullptr, window<TabundanceForm>},
    {"Model>Species packing (Gaussian)", "MenuItemSpeciespack", nullptr, window<TspeciespackForm>},
    {"Model>Mixture analysis", "MenuItemMixture", nullptr, window<TmixtureForm>},
    {"Model>Logarithmic spiral", "MenuItemLogspiral", nullptr, window<TlogspiralForm>},
    {"Model>Change-point", "MenuItemChangepoint", nullptr, window<TchangepointForm>},

    {"Diversity>Diversity indices", "MenuItemDiversity", nullptr, window<TdiversityForm>},
    {"Diversity>Quadrat richness", "MenuItemQuadrat", nullptr, window<TquadratForm>},
    {"Diversity>Beta diversity", "MenuItemBetadiv", nullptr, window<TbetadivForm>},
    {"Diversity>Taxonomic distinctness", "MenuItemDistinct", nullptr, window<TdistinctForm>},
    {"Diversity>Individual rarefaction", "MenuItemRarefact", nullptr, window<TrarefactForm>},
    {"Diversity>Sample rarefaction (Mao's tau)", "MenuItemSamprarefact", nullptr, window<TsamprarefactForm>},
    {"Diversity>SHE analysis", "MenuItemSHE", nullptr, window<TsheForm>},
    {"Diversity>Diversity permutation test", "MenuItemDivcompare", nullptr, window<TdivcompareForm>},
    {"Diversity>Diversity t test", "MenuItemDivttest", nullptr, window<TdivttestForm>},
    {"Diversity>Diversity profiles", "MenuItemDivfamily", nullptr, window<TdivfamilyForm>},

    {"Timeseries>Spectral analysis>Simple periodogram", "MenuItemSpectral", nullptr, window<TspectralForm>},
    {"Timeseries>Spectral analysis>REDFIT", "MenuItemRedfit", nullptr, window<TredfitForm>},
    {"Timeseries>Spectral analysis>Multitaper", "MenuItemMultitaper", nullptr, window<TmultitaperForm>},
    {"Timeseries>Spectral analysis>Walsh transform", "MenuItemWalsh", nullptr, window<TwalshForm>},
    {"Timeseries>Spectral analysis>Short-time Fourier", "MenuItemStft", nullptr, window<TstftForm>},
    {"Timeseries>Spectral analysis>Wavelet transform", "MenuItemWavelet", nullptr, window<TwaveletForm>},
    {"Timeseries>Spectral analysis>Wavelets for unequal spacing", "MenuItemWaveletUnequal", nullptr, window<TwaveletUnequalForm>},
    {"Timeseries>Spectral analysis>Point events spectrum", "MenuItemPointspectrum", nullptr, window<TpointspectrumForm>},
    {"Timeseries>Correlation>Autocorrelation", "MenuItemAutocorr", nullptr, window<TautocorrForm>},
    {"Timeseries>Correlation>Autoassociation", "MenuItemAutoassoc", nullptr, window<TautoassocForm>},
    {"Timeseries>Correlation>Cross correlation", "MenuItemCrosscorr", nullptr, window<TcrosscorrForm>},
    {"Timeseries>Correlation>Mantel correlogram", "MenuItemMantelcorr", nullptr, window<TmantelcorrForm>},
    {"Timeseries>Runs test", "MenuItemRuns", nullptr, window<TrunsForm>},
    {"Timeseries>Mann-Kendall trend test", "MenuItemMannkendall", nullptr, window<TmannkendallForm>},
    {"Timeseries>Point events", "MenuItemPointevents", nullptr, window<TpointeventsForm>},
    {"Timeseries>Markov chain", "MenuItemMarkov", nullptr, window<TmarkovForm>},
    {"Timeseries>ARMA", "MenuItemArma", nullptr, window<TarmaForm>},
    {"Timeseries>Simple smoothers", "MenuItemSmooth", nullptr, window<TsmoothForm>},
    {"Timeseries>FIR filter", "MenuItemFilter", nullptr, window<TfilterForm>},
    {"Timeseries>Insolation", "MenuItemInsolation", nullptr, window<TinsolationForm>},
    {"Timeseries>Date/time conversion", "MenuItemTimetrans", nullptr, window<TtimetransForm>},

    {"Geometry>Directional analysis>Circular, one sample", "MenuItemCircone", nullptr, window<TcirconeForm>},
    {"Geometry>Directional analysis>Circular, two samples", "MenuItemCirctwo", nullptr, window<TcirctwoForm>},
    {"Geometry>Directional analysis>Circular correlation", "MenuItemCirccorr", nullptr, window<TcirccorrForm>},
    {"Geometry>Directional analysis>Spherical, one sample", "MenuItemSpherical", nullptr, window<TsphericalForm>},
    {"Geometry>Point pattern analysis (2D)>Nearest neighbours", "MenuItemNeighbour", nullptr, window<TneighbourForm>},
    {"Geometry>Point pattern analysis (2D)>Ripley's K", "MenuItemRipley", nullptr, window<TripleyForm>},
    {"Geometry>Point pattern analysis (2D)>Correlation length analysis", "MenuItemCorrlength", nullptr, window<TcorrlengthForm>},
    {"Geometry>Point pattern analysis (2D)>Kernel density", "MenuItemKerneldens2d", nullptr, window<Tkerneldens2dForm>},
    {"Geometry>Point pattern analysis (2D)>Point alignments", "MenuItemPointalign", nullptr, window<TpointalignForm>},
    {"Geometry>Point pattern analysis (2D)>Quadrat counts", "MenuItemQuadratcount", nullptr, window<TquadratcountForm>},
    {"Geometry>Point pattern analysis (2D)>Minimal Spanning Tree", "MenuItemMST", nullptr, window<TmstForm>},
    {"Geometry>Points with z values (2D+z)>Spatial autocorrelation", "MenuItemSpatautocorr", nullptr, window<TspatautocorrForm>},
    {"Geometry>Points with z values (2D+z)>Gridding", "MenuItemGridding", nullptr, window<TgriddingForm>},
    {"Geometry>Landmarks (2D)>PCA (relative warps)", "MenuItemLandpca", nullptr, window<TlandpcaForm>},
    {"Geometry>Landmarks (2D)>Thin-plate splines", "MenuItemLandTPS", nullptr, window<TlandTPSForm>},
    {"Geometry>Landmarks (2D)>Linear regression, 1 indep.", "MenuItemLandlinreg", nullptr, window<TlandlinregForm>},
    {"Geometry>Landmarks (2D)>Common Allometric Component", "MenuItemLand2dCAC", nullptr, window<Tland2dCACForm>},
    {"Geometry>Landmarks (2D)>Edit landmark lines/polygons", "MenuItemLandlink2d", nullptr, [](TmainForm& m) { runcommand([&m] { findorcreateform<Tlandlink3dForm>(&m)->execute(2); }); }},
    {"Geometry>Landmarks (3D)>PCA (relative warps)", "MenuItemLandpca3d", nullptr, window<Tlandpca3dForm>},
    {"Geometry>Landmarks (3D)>Linear regression, 1 indep.", "MenuItemLandlinreg3d", nullptr, window<Tlandlinreg3dForm>},
    {"Geometry>Landmarks (3D)>Common Allometric Component", "MenuItemLand3dCAC", nullptr, window<Tlandmark3dCACForm>},
    {"Geometry>Landmarks (3D)>Edit landmark lines/polygons", "MenuItemLandlink3d", nullptr, [](TmainForm& m) { runcommand([&m] { findorcreateform<Tlandlink3dForm>(&m)->execute(3); }); }},
    {"Geometry>Elliptic Fourier (2D outlines)>EFA coefficients", "MenuItemEFA2", nullptr, window<TefacoeffForm>},
    {"Geometry>Elliptic Fourier (2D outlines)>EFA PCA", "MenuItemEFAPCA", nullptr, window<TefapcaForm>},
    {"Geometry>Elliptic Fourier (2D outlines)>EFA linear regression, 1 indep.", "MenuItemEFAlinreg", nullptr, nullptr},   // never a command
    {"Geometry>Elliptic Fourier (2D outlines)>EFA Common Allom. Component", "MenuItemCAC", nullptr, window<TefacacForm>},
    {"Geometry>Hangle Fourier (2D outlines)>Hangle coefficients", "MenuItemHangle2", nullptr, window<ThangleForm>},
    {"Geometry>Map coordinate transformation", "MenuItemCoordtrans", nullptr, window<TcoordtransForm>},
    {"Geometry>Google Maps", "MenuItemGooglemaps", nullptr, donothing},

    {"Stratigraphy>Unitary Associations", "MenuItemUA", nullptr, window<TunitaryForm>},
    {"Stratigraphy>Ranking-Scaling", "MenuItemRASC", nullptr, window<TrankingForm>},
    {"Stratigraphy>Constrained optimization", "MenuItemCONOP", nullptr, window<TconopForm>},
    {"Stratigraphy>Range confidence interval", "MenuItemRangeConf", nullptr, window<TrangeconfForm>},
    {"Stratigraphy>Distrib. free range conf. interval", "MenuItemRangeFree", nullptr, window<TrangefreeForm>},
    {"Stratigraphy>Stratigraphic chart", "MenuItemStratchart", nullptr, [](TmainForm&) { runcommand([] { if (stratchartForm) stratchartForm->execute(); }); }},

    {"Script>Open scripting", "MenuItemScripting", nullptr, donothing},

    {"Help>Open Help", "MenuItemHelp", nullptr, [](TmainForm& m) { showhelp(&m, manualfile()); }},
    {"Help>About Qarn", "MenuItemAbout", nullptr, window<TaboutForm>},
  };
  // clang-format on
  return entries;
}
