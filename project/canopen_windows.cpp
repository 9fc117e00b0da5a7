/*
 * Implements the three access-table editors as one dialog class, driven by a constant form that
 * holds the file, columns and text numbers of each editor. The constructor builds the widgets and
 * sets their texts; each later show reads the file into the grids, and OK takes the tables back
 * out of the grids, checks them and writes them. Index 0 or 1 means the same table throughout: tab
 * page, grid, layout, hint list and copy flag. A file that could not be read is remembered from
 * the show until OK, which asks before replacing it.
 */
#include "canopen_windows.h"

#include "platform/data_grid.h"
#include "platform/file_case.h"
#include "project/canopen_files.h"
#include "project/editor_failures.h"
#include "shell/grid_rows.h"
#include "shell/title_panel.h"
#include "shell/widget_texts.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <span>

namespace project {

// Selects a column's background colour through role_color and has no effect on how its cells are
// checked or saved.
enum class Column_Role { Identifier, Address, Time, Text };

struct Column_Look {
    int width;
    Column_Role role;
};

// What sets one editor apart from the other two: its file, names, columns and the
// numbers of its texts in the language table.
struct Access_Editor_Form {
    Access_File file;
    const char* object_name;
    std::array<const char*, 2> page_names;
    std::array<std::span<const Column_Look>, 2> columns; // grid columns 1 onward
    int caption_text;                                    // L_SW_Desc takes the next one
    std::array<int, 6> button_texts;      // OK, Cancel, Delete Row, Insert Row, Copy Row, Paste Row
    int first_tab_text;                   // both tabs in a row
    std::array<int, 2> first_header_text; // headers from column 0 on, in a row
    int first_button_hint;                // in button order, in a row
    std::array<int, 2> first_column_hint; // hints of columns 1 onward, in a row
    int delete_question;
    bool one_copy_flag; // one flag for both grids
};

namespace {

using platform::Message;

using platform::Data_Grid;

// Title panel, tab pages and button panel fill the height without a gap: the pages get 337 - 69 -
// 40 = 228 pixels.
constexpr int client_width = 798;
constexpr int client_height = 337;
constexpr int title_height = 69;
constexpr int button_panel_height = 40;
constexpr int button_width = 110;
constexpr int button_height = 28;
// Six buttons end at 8 + 5 * (110 + 8) + 110 = 708, inside the client width of 798; a seventh
// would not fit at this width.
constexpr int button_gap = 8;
constexpr int row_title_width = 40;
constexpr int row_height = 21;

// Text leaves the switch and shares the final return, so a value outside the enum also gives
// white.
QColor role_color(Column_Role role) {
    switch (role) {
    case Column_Role::Identifier:
        return {224, 250, 254};
    case Column_Role::Address:
        return {252, 214, 244};
    case Column_Role::Time:
        return {168, 255, 168};
    case Column_Role::Text:
        break;
    }
    return Qt::white;
}

// These short names only keep the column tables below readable as grids.
constexpr Column_Role id = Column_Role::Identifier;
constexpr Column_Role address = Column_Role::Address;
constexpr Column_Role timing = Column_Role::Time;
constexpr Column_Role text = Column_Role::Text;

// Widths and colours of the grids' columns 1 onward; the On Change check boxes take the
// colour of the times.
// clang-format off
constexpr Column_Look receive_pdo_columns[] = {
    {65, id}, {65, id},
    {45, address}, {45, address}, {45, address}, {45, address},
    {45, address}, {45, address}, {45, address}, {45, address},
    {65, timing}, {168, text}};
// The entries must stand in the order of the layout's attributes, because both are indexed by
// column - 1. Entry 12 is the check-box column, coloured as a time. With the 40 pixels of column 0
// the widths add up to 768.
constexpr Column_Look transmit_pdo_columns[] = {
    {65, id}, {65, id},
    {45, address}, {45, address}, {45, address}, {45, address},
    {45, address}, {45, address}, {45, address}, {45, address},
    {65, timing}, {68, timing}, {105, text}};
constexpr Column_Look client_read_columns[] = {
    {60, id}, {55, id}, {60, id}, {45, id}, {60, timing},
    {70, address}, {70, address}, {70, address}, {70, address}, {163, text}};
constexpr Column_Look client_write_columns[] = {
    {60, id}, {55, id}, {60, id}, {45, id}, {60, timing}, {68, timing},
    {70, address}, {70, address}, {70, address}, {70, address}, {95, text}};
// Both server grids use this one table, as both server layouts share one attribute list.
constexpr Column_Look server_columns[] = {
    {65, id}, {61, id}, {55, id},
    {80, address}, {80, address}, {80, address}, {80, address}, {225, text}};

// The text ranges follow one another and depend on the column counts. The first grid has column 0
// plus 12 columns, so its headers take 1810 to 1822 and the second grid's start at 1823; those 14
// end at 1836, and the six button hints start at 1837. An added column would therefore shift the
// later ranges. The tab and header numbers also appear in the layouts of the tables and have to
// agree with them.
const Access_Editor_Form pdo_form{
    Access_File::PDO, "TFSet_PDO_Access", {"TS_Receive_PDO", "TS_Transmit_PDO"},
    {receive_pdo_columns, transmit_pdo_columns},
    1800, {1802, 1803, 1804, 1805, 1806, 1807}, 1808, {1810, 1823}, 1837, {1843, 1855}, 1891,
    false};
const Access_Editor_Form sdo_client_form{
    Access_File::SDO_Client, "TFSet_SDO_Client_Access", {"TS_SDO_Read", "TS_SDO_Write"},
    {client_read_columns, client_write_columns},
    1700, {1702, 1703, 1704, 1705, 1706, 1707}, 1708, {1710, 1721}, 1733, {1739, 1749}, 1779,
    false};
// The captions for copying and pasting are not numbered next to the other four, so button_texts
// has to list each number, while the hints can be counted from their first.
const Access_Editor_Form sdo_server_form{
    Access_File::SDO_Server, "TFSet_SDO_Server_Access", {"TS_SDO_Read", "TS_SDO_Write"},
    {server_columns, server_columns},
    1600, {1602, 1603, 1604, 1605, 1666, 1667}, 1606, {1608, 1617}, 1626, {1632, 1640}, 1665,
    true};
// clang-format on

QPushButton* make_button(QWidget* parent, const char* name, int index) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // For index 2 this gives x = 8 + 2 * 118 = 244, and y = (40 - 28) / 2 = 6 centres the button
    // in its panel.
    button->setGeometry(button_gap + index * (button_width + button_gap),
                        (button_panel_height - button_height) / 2, button_width, button_height);
    // Enter belongs to the grids.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// build_form has to come first, since the two calls after it use the tabs, labels, buttons and
// grids it creates. Set_Lang is virtual, but during construction the call reaches this class's
// version.
Access_Table_Editor::Access_Table_Editor(const Access_Editor_Form& form,
                                         shell::Program_State& state,
                                         platform::Message_Boxes& boxes, QWidget* parent)
    : QDialog(parent), form_(form), layout_(access_file_layout(form.file)), state_(state),
      boxes_(boxes) {
    setObjectName(QLatin1String(form.object_name));
    build_form();
    // FormCreate: the hidden page's tab goes, the shown page is the active one.
    show_only_the_shown_page();
    Set_Lang();
}

void Access_Table_Editor::build_form() {
    shell::make_fixed_dialog_window(this, client_width, client_height);
    const shell::Title_Panel title =
        shell::make_title_panel(this, client_width, title_height, state_.SW_Code);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, title_height, client_width,
                              client_height - title_height - button_panel_height);
    // The order of these calls makes the tab index equal to the table index, on which page,
    // active_table and show_failed_cell depend.
    for (int table = 0; table < 2; ++table)
        build_grid(table);
    // sga and sgb are second names for the grids in grids_; the Qt parents own the widgets, so
    // nothing here is deleted by hand.
    sga = grids_[0];
    sgb = grids_[1];

    auto* P_Button = new QFrame(this);
    P_Button->setObjectName(QStringLiteral("P_Button"));
    P_Button->setGeometry(0, client_height - button_panel_height, client_width,
                          button_panel_height);
    Btn_OK = make_button(P_Button, "Btn_OK", 0);
    Btn_Cancel = make_button(P_Button, "Btn_Cancel", 1);
    Btn_DelRow = make_button(P_Button, "Btn_DelRow", 2);
    Btn_InsRow = make_button(P_Button, "Btn_InsRow", 3);
    Btn_CopyRow = make_button(P_Button, "Btn_CopyRow", 4);
    Btn_PasteRow = make_button(P_Button, "Btn_PasteRow", 5);
    connect(Btn_OK, &QPushButton::clicked, this, &Access_Table_Editor::Btn_OKClick);
    // Cancel leaves the edited texts in the grids; they are dropped because the next show fills
    // the grids again from the file.
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &Access_Table_Editor::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &Access_Table_Editor::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &Access_Table_Editor::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &Access_Table_Editor::Btn_PasteRowClick);
}

void Access_Table_Editor::build_grid(int table) {
    const auto t = static_cast<std::size_t>(table);
    const Table_Layout& layout = layout_.tables[t];
    auto* sheet = new QWidget;
    sheet->setObjectName(QLatin1String(form_.page_names[t]));
    auto* g = new Data_Grid(layout.columns(), layout.capacity, sheet);
    grids_[t] = g;
    g->setObjectName(table == 0 ? QStringLiteral("sga") : QStringLiteral("sgb"));
    auto* sheet_layout = new QVBoxLayout(sheet);
    sheet_layout->setContentsMargins(0, 0, 0, 0);
    sheet_layout->addWidget(g);
    // addTab makes the tab widget the owner of the sheet, which was created without a parent. The
    // title stays empty until Set_Lang fills it in.
    PageControl1->addTab(sheet, QString());

    g->set_default_row_height(row_height);
    // The column widths fit their titles; a bold title of the current column would not.
    g->table()->horizontalHeader()->setHighlightSections(false);
    g->set_column_width(0, row_title_width);
    const std::span<const Column_Look> columns = form_.columns[t];
    // Stops at the shorter of grid and column table, so a mismatch between form and layout cannot
    // index past the end of `columns`.
    for (int c = 1; c < g->ColCount() && c <= static_cast<int>(columns.size()); ++c) {
        const Column_Look& look = columns[static_cast<std::size_t>(c - 1)];
        g->set_column_width(c, look.width);
        g->set_column_color(c, role_color(look.role));
    }
    // 0 stands for no check-box column; without the test, column 0 with the row numbers would be
    // passed on as one.
    if (layout.check_box_column > 0)
        g->set_check_box_column(layout.check_box_column);
    // sgaKeyPress and sgaDblClickCell, shared by both grids.
    g->set_key_press_handler(
        [this, g](int& key) { shell::Grid_Enter_Next_Field(*g, key, state_); });
    connect(g, &Data_Grid::cell_double_clicked, this,
            [this, g](int row, int col) { shell::Grid_DblClick_Auto_Size(*g, row, col, state_); });
}

QWidget* Access_Table_Editor::page(int table) const {
    return PageControl1->widget(table);
}

Data_Grid& Access_Table_Editor::grid(int table) const {
    return *grids_[static_cast<std::size_t>(table)];
}

// Any index other than 0, including the -1 of a tab widget without pages, counts as the second
// table.
int Access_Table_Editor::active_table() const {
    return PageControl1->currentIndex() == 0 ? 0 : 1;
}

Data_Grid& Access_Table_Editor::active_grid() const {
    return grid(active_table());
}

// With one_copy_flag both tables map to slot 0, so a row copied in one grid sets the flag that
// pasting into the other grid reads.
bool& Access_Table_Editor::copy_flag(int table) {
    return copy_flags_[form_.one_copy_flag ? 0 : static_cast<std::size_t>(table)];
}

void Access_Table_Editor::show_only_the_shown_page() {
    // Relies on each file having exactly one hidden table: if the first is hidden the second is
    // shown, and the other way round. The shown page becomes current before the other tab is
    // hidden, so the current tab is not the one taken away. Running this at each show also hides
    // again a page that show_failed_cell had revealed.
    const int shown = layout_.tables[0].hidden ? 1 : 0;
    PageControl1->setCurrentIndex(shown);
    for (int table = 0; table < 2; ++table)
        PageControl1->setTabVisible(table, !layout_.tables[static_cast<std::size_t>(table)].hidden);
}

// Can run again at a change of language: every text is set anew, and the column widths start from
// the designed ones rather than the current ones, so a long title does not leave its column wide
// for the next language.
void Access_Table_Editor::Set_Lang() {
    const auto t = [this](int number) { return state_.text(number); };
    shell::set_window_caption(this, t(form_.caption_text));
    shell::set_label_text(L_SW_Desc, t(form_.caption_text + 1));
    // The order must match button_texts and the run of hints from first_button_hint, as one index
    // serves all three.
    const std::array<QPushButton*, 6> buttons{Btn_OK,     Btn_Cancel,  Btn_DelRow,
                                              Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    for (std::size_t b = 0; b < buttons.size(); ++b) {
        shell::set_button_text(buttons[b], t(form_.button_texts[b]));
        shell::set_hint(buttons[b], t(form_.first_button_hint + static_cast<int>(b)));
    }
    for (int table = 0; table < 2; ++table) {
        const auto i = static_cast<std::size_t>(table);
        PageControl1->setTabText(table, t(form_.first_tab_text + table));
        Data_Grid& g = grid(table);
        for (int c = 0; c < g.ColCount(); ++c)
            g.set_cell(c, 0, t(form_.first_header_text[i] + c));
        // A column as wide as designed for its English title, and as wide as another title
        // needs when that is wider; the grid scrolls.
        const std::span<const Column_Look> columns = form_.columns[i];
        for (int c = 1; c < g.ColCount() && c <= static_cast<int>(columns.size()); ++c) {
            const int number = form_.first_header_text[i] + c;
            const int designed = columns[static_cast<std::size_t>(c - 1)].width;
            const bool english = state_.Lang.holds_builtin(number);
            // A column designed 45 wide becomes 60 for a translated title that needs 60, and stays
            // 45 for one that needs 30. For a built-in text the title is not measured at all.
            g.set_column_width(c,
                               english ? designed : std::max(designed, g.title_width(t(number))));
        }
        // sgaGridHint: a column title shows its entry of the grid's hint list.
        QStringList& hints = hint_lists_[i];
        // Without clearing, a second call would append behind the old hints and entry c - 1 would
        // still belong to the previous language. The list is changed in place because the derived
        // windows hold references to it.
        hints.clear();
        for (int c = 1; c < g.ColCount(); ++c) {
            hints.append(t(form_.first_column_hint[i] + c - 1));
            g.set_column_hint(c, shell::shown_hint(hints.back()));
        }
    }
}

void Access_Table_Editor::Edit_File(const QString& path) {
    // The path has to be set before open(), which shows the window and so leads to FormShow
    // reading file_path_. open() returns without waiting for the user, so the result is not known
    // here.
    file_path_ = path;
    open();
}

void Access_Table_Editor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the window manager is not shown anew.
    if (!event->spontaneous()) {
        // Running this on a restore from the minimized state would read the file again and discard
        // the edits made so far.
        shell::center_on_screen(this);
        FormShow();
    }
}

// Brings the window back to a fresh state at each show: page, file status, grid texts and copy
// flags. The grids are filled even after an error, which empties them of the rows from an earlier
// show before the box says that none are shown.
void Access_Table_Editor::FormShow() {
    show_only_the_shown_page();
    // A file is taken whole or not at all, so a file that cannot be read leaves the
    // tables empty, and OK must not silently replace it.
    Access_Tables tables;
    const auto error = read_access_file(form_.file, file_path_, tables);
    file_unreadable_ = error.has_value();
    fill_grids(tables);
    // Assigning to the elements keeps the derived windows' references valid, and a row copied
    // during an earlier show no longer counts as copied.
    copy_flags_ = {};
    if (error)
        boxes_.error(state_.text(platform::failure_box(
            *error, unreadable_file_outcome(Message(u"None of its rows are shown. OK asks before "
                                                    u"it replaces the file, and keeps the old one "
                                                    u"beside it as a .bad file.")))));
}

void Access_Table_Editor::fill_grids(const Access_Tables& tables) {
    for (int table = 0; table < 2; ++table) {
        const Table_Rows& rows = tables.tables[static_cast<std::size_t>(table)];
        Data_Grid& g = grid(table);
        // Hidden columns are added to the count so that the loop runs over them as well and leaves
        // no old text there.
        const int last_column = g.ColCount() + g.NumHiddenColumns() - 1;
        for (int r = 1; r < g.RowCount(); ++r) {
            const auto j = static_cast<std::size_t>(r - 1);
            g.set_cell(0, r, QString::number(r));
            // Grid row r takes table row r - 1. Rows beyond the table are set to empty text, since
            // the grid keeps its full size: with 3 rows read, grid rows 4 and up are blanked.
            for (int c = 1; c <= last_column; ++c)
                g.set_cell(c, r, j < rows.size() ? table_cell(rows[j], c) : QString());
        }
    }
}

// Returns every grid row, blank ones included, so row numbers found by the check or the writer
// still match the grid. Each row gets exactly columns() cells, which the writer demands.
Access_Tables Access_Table_Editor::grid_tables() const {
    Access_Tables tables;
    for (int table = 0; table < 2; ++table) {
        const auto i = static_cast<std::size_t>(table);
        const Data_Grid& g = grid(table);
        Table_Rows& rows = tables.tables[i];
        rows.reserve(static_cast<std::size_t>(g.RowCount() - 1));
        for (int r = 1; r < g.RowCount(); ++r) {
            Table_Row& row = rows.emplace_back();
            for (int c = 1; c <= layout_.tables[i].columns(); ++c)
                row.push_back(g.cell(c, r));
        }
    }
    return tables;
}

bool Access_Table_Editor::Controllo_dati() {
    // The qualified name is needed: inside the class the plain name would find this method, which
    // takes no arguments.
    const auto failure = project::Controllo_dati(form_.file, grid_tables());
    if (!failure)
        return true;
    // The cell is selected before the box opens, so the place of the error is already in view
    // while the message is shown.
    show_failed_cell(*failure);
    boxes_.error(check_message(form_.file, *failure, state_.Lang));
    return false;
}

// The page revealed here stays visible until the window is shown again, so the user can correct
// the hidden table and press OK once more.
void Access_Table_Editor::show_failed_cell(const Check_Failure& failure) {
    // A bad row in the hidden table could not be mended without its page.
    PageControl1->setTabVisible(failure.table, true);
    PageControl1->setCurrentIndex(failure.table);
    Data_Grid& g = grid(failure.table);
    // The failure carries grid numbers, passed on without an offset; the column comes first.
    g.set_current_cell(failure.column, failure.row);
    g.setFocus();
}

// Returns true when the write may go on, which is at once for a file that was read or was missing.
// Any answer but Yes, or a failure to set the old file aside, stops the saving and leaves the
// window open.
bool Access_Table_Editor::replace_unreadable_file() {
    if (!file_unreadable_)
        return true;
    if (boxes_.confirm(state_.text(Message(u"The file %1 could not be read. Replace it with these "
                                           u"tables? The old file is kept beside it as a .bad "
                                           u"file.",
                                           file_path_))) != platform::Box_Answer::Yes)
        return false;
    if (const auto error = platform::set_aside_project_file(file_path_)) {
        boxes_.error(state_.text(platform::failure_box(*error, nothing_saved)));
        return false;
    }
    // Cleared as soon as the old file is set aside. If the write then fails and OK is pressed
    // again, there is no second question and no second attempt to move the file.
    file_unreadable_ = false;
    return true;
}

void Access_Table_Editor::Btn_OKClick() {
    // The check comes first, so tables with a bad cell neither raise the question about replacing
    // nor move the old file. Each failure returns before accept(), which keeps the window and its
    // edits.
    if (!Controllo_dati() || !replace_unreadable_file())
        return;
    if (const auto error = write_access_file(form_.file, grid_tables(), file_path_)) {
        boxes_.error(state_.text(platform::failure_box(*error, nothing_saved)));
        return;
    }
    accept();
}

void Access_Table_Editor::Btn_InsRowClick() {
    Data_Grid& g = active_grid();
    shell::Insert_Row(g.current_row(), g, false);
}

void Access_Table_Editor::Btn_DelRowClick() {
    Data_Grid& g = active_grid();
    const int row = g.current_row();
    // Row 0 holds the column titles and is not a row of data, so there is nothing to delete.
    if (row < 1)
        return;
    // The number added to the question is the grid row, the same one that fill_grids writes into
    // column 0.
    if (boxes_.confirm(state_.text(form_.delete_question) + QString::number(row)) !=
        platform::Box_Answer::Yes)
        return;
    shell::Delete_Row(row, g);
}

void Access_Table_Editor::Btn_CopyRowClick() {
    const int table = active_table();
    const Data_Grid& g = grid(table);
    if (g.current_row() < 1)
        return;
    shell::Copy_Row(g, g.current_row(), state_);
    // With two flags, copying in one grid withdraws the other's, so at most one is set: after a
    // copy in table 0, 1 - 0 = 1 is cleared and pasting into table 1 passes false. With a shared
    // flag there is nothing to withdraw.
    if (!form_.one_copy_flag)
        copy_flags_[static_cast<std::size_t>(1 - table)] = false;
    copy_flag(table) = true;
}

void Access_Table_Editor::Btn_PasteRowClick() {
    const int table = active_table();
    Data_Grid& g = grid(table);
    shell::Paste_Row(g, g.current_row(), copy_flag(table), state_, boxes_);
}

// The base constructor runs before these members are initialized, so the pages already exist when
// page() is called. The references name the base class's own lists and flags, which keeps them
// current without copying; a change through either name is seen by both.
TFSet_PDO_Access::TFSet_PDO_Access(shell::Program_State& state, platform::Message_Boxes& boxes,
                                   QWidget* parent)
    : Access_Table_Editor(pdo_form, state, boxes, parent), TS_Receive_PDO(page(0)),
      TS_Transmit_PDO(page(1)), Hint_Rece(hint_lists_[0]), Hint_Tran(hint_lists_[1]),
      Do_Copy_Receive(copy_flags_[0]), Do_Copy_Transmit(copy_flags_[1]) {}

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(shell::Program_State& state,
                                                 platform::Message_Boxes& boxes, QWidget* parent)
    : Access_Table_Editor(sdo_client_form, state, boxes, parent), TS_SDO_Read(page(0)),
      TS_SDO_Write(page(1)), Hint_Read(hint_lists_[0]), Hint_Write(hint_lists_[1]),
      Do_Copy_Read(copy_flags_[0]), Do_Copy_Write(copy_flags_[1]) {}

// Only slot 0 is bound, because copy_flag uses no other slot for a form with one_copy_flag.
TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(shell::Program_State& state,
                                                 platform::Message_Boxes& boxes, QWidget* parent)
    : Access_Table_Editor(sdo_server_form, state, boxes, parent), TS_SDO_Read(page(0)),
      TS_SDO_Write(page(1)), Hint_Read(hint_lists_[0]), Hint_Write(hint_lists_[1]),
      Do_Copy(copy_flags_[0]) {}

} // namespace project
