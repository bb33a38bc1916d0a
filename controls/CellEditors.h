// Editors that stand over a grid's cells: the grid's own in-place editor and the ones a
// window places over a cell itself (drop-down lists, number, time and text fields).
//
// What is typed into one is never dropped unasked: a watched editor is taken (what it holds
// is stored and it closes) before whatever leaves it runs: a press anywhere outside it (another
// cell, another control, a button, a menu, another window), its window's close, a command's
// key. Escape drops it, by the editor's own handling; so does a refill of its grid.
#pragma once

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QWidget;

// Closes editors over a grid without storing what they hold; a grid filled anew calls it
// first, since an editor left open would stand over a row that then shows something else,
// and what it stored would land there. `editors` are hidden. With `grid`, the view's own
// in-place editor is dropped and its current cell cleared without signals, so that rows
// the refill removes move no current cell onto a row whose handler opens an editor again.
void CloseCellEditors(std::initializer_list<QWidget *> editors, QAbstractItemView *grid = nullptr);

// Watches an editor a window places over a cell: while it is shown, `take` runs (storing what
// it holds and closing it) before anything leaves it. A press on one of `parts` (a button
// beside the field that belongs to it) does not leave it.
void WatchCellEditor(QWidget *editor, std::function<void()> take, std::initializer_list<QWidget *> parts = {});
// Watches the in-place editors `grid` opens itself: taking one commits it through the grid's
// delegate, as Enter does.
void WatchCellEditors(QAbstractItemView *grid);

// Takes every open watched editor within `scope` (a window or a grid; all of them when null).
void TakeCellEditors(const QWidget *scope = nullptr);
// Whether a watched editor within `scope` is open.
bool CellEditorOpen(const QWidget *scope);
