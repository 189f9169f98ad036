"""Overlay classes from Python: properties, elements, overlay lists and a Python element kind."""
import copy

import pytest
from PySide2.QtCore import QPointF, QRectF, Qt
from PySide2.QtGui import QColor, QImage, QPainter
from PySide2.QtWidgets import QGraphicsItem, QGraphicsScene

import vyxWidgets as vw


def properties(**values):
    result = vw.VyxGraphicalElementProperties()
    for name, value in values.items():
        setattr(result, name, value)
    return result


def test_properties_defaults():
    p = vw.VyxGraphicalElementProperties()
    assert p.line_width_px == 2
    assert p.line_colour == QColor(Qt.white)
    assert p.line_style == Qt.SolidLine
    assert p.fill_colour.style() == Qt.NoBrush
    assert p.text_font.pointSize() == 12
    assert (p.rotation_deg, p.show_element, p.scale_threshold, p.tag) == (0.0, True, 0.0, "")


@pytest.mark.parametrize("make_copy", [copy.copy, vw.VyxGraphicalElementProperties], ids=["copy", "constructor"])
def test_properties_copies_are_independent(make_copy):
    original = properties(line_width_px=5, tag="stars")
    duplicate = make_copy(original)
    duplicate.line_width_px = 9
    duplicate.tag = "other"
    assert (original.line_width_px, original.tag) == (5, "stars")
    assert (duplicate.line_width_px, duplicate.tag) == (9, "other")


def test_properties_refuse_wrong_types():
    p = vw.VyxGraphicalElementProperties()
    with pytest.raises(TypeError):
        p.line_width_px = "wide"
    with pytest.raises(TypeError):
        del p.tag


# class, constructor arguments after the properties, kind, bounding rectangle
ELEMENTS = [
    (vw.VyxGraphicalElementLine, (10, 20, 30, 60), vw.VYX_OVERLAY_LINE, QRectF(10, 20, 20, 40)),
    (vw.VyxGraphicalElementEllipse, (50, 40, 10, 5), vw.VYX_OVERLAY_ELLIPSE, QRectF(40, 35, 20, 10)),
    (vw.VyxGraphicalElementCross, (5, 6, 3), vw.VYX_OVERLAY_CROSS, QRectF(2, 3, 6, 6)),
    (vw.VyxGraphicalElementRectangle, (1, 2, 30, 40), vw.VYX_OVERLAY_RECTANGLE, QRectF(1, 2, 30, 40)),
    (vw.VyxGraphicalElementCompass, (10.0, 10.0, 40.0, 40.0), vw.VYX_OVERLAY_COMPASS, None),
    (vw.VyxGraphicalElementText, (10, 10, "label"), vw.VYX_OVERLAY_TEXT, None),
    (vw.VyxGraphicalElementStatRectangle, (1.0, 2.0, 11.0, 12.0), vw.VYX_OVERLAY_STAT_RECTANGLE, None),
    (vw.VyxGraphicalElementSlit, (20.0, 20.0, 4.0, 30.0), vw.VYX_OVERLAY_SLIT, None),
    (vw.VyxGraphicalElementRefLine, (0.0, 0.0, 10.0, 10.0), vw.VYX_OVERLAY_REF_LINE, None),
]


@pytest.mark.parametrize("cls,arguments,kind,rect", ELEMENTS, ids=[e[0].__name__ for e in ELEMENTS])
def test_element_kind_type_and_geometry(cls, arguments, kind, rect):
    element = cls(properties(tag="t"), *arguments)
    assert element.GetType() == kind
    assert element.type() == QGraphicsItem.UserType + int(kind)
    assert element.GetTag() == "t"
    assert isinstance(element, vw.VyxGraphicalElement)
    if rect is not None:
        assert element.boundingRect() == rect
    else:
        assert not element.boundingRect().isEmpty()


def test_elements_keep_their_own_copy_of_the_properties():
    p = properties(show_element=True)
    element = vw.VyxGraphicalElementCross(p, 5, 5, 2)
    p.show_element = False
    assert not element.IsHidden()
    element.SetShowFlag(False)
    assert element.IsHidden()


def test_add_by_keyword_gives_numbered_ids():
    rendering = vw.VyxOverlayRendering()
    p = vw.VyxGraphicalElementProperties()
    for keyword in ["line", "ellipse", "no such keyword", "rectangle", "cross", "text"]:
        rendering.AddGraphicalElement(p, 10, 10, 40, 30, keyword, "words")
    assert rendering.GetListOfElementIDs() == ["Line: 1", "Ellipse: 2", "Rectangle: 3", "Cross: 4", "Text: 5"]
    rendering.RemoveGraphicalElements("line")
    rendering.AddGraphicalElement(p, 0, 0, 5, 5, "line", "")
    assert rendering.GetListOfElementIDs() == ["Ellipse: 2", "Rectangle: 3", "Cross: 4", "Text: 5", "Line: 6"]


def test_wrong_arguments_name_the_method():
    with pytest.raises(TypeError, match="VyxOverlayRendering.AddGraphicalElement"):
        vw.VyxOverlayRendering().AddGraphicalElement(1, 2, 3, 4, 5, 6, 7)
    with pytest.raises(TypeError):
        vw.VyxOverlayRendering().AddGraphicalElement(1, 2)


def test_overlay_hands_back_the_python_objects_it_was_given():
    overlay = vw.VyxGraphicalOverlay()
    stars = [vw.VyxGraphicalElementCross(properties(tag="star"), x, x, 2) for x in (1, 2)]
    other = vw.VyxGraphicalElementLine(properties(tag="edge"), 0, 0, 5, 5)
    for element in stars + [other]:
        overlay.AddGraphicalElement(element)
    found = overlay.GetElementByTag("star")
    assert len(found) == 2 and all(a is b for a, b in zip(found, stars))
    assert overlay.GetElementByTag("edge")[0] is other
    assert len(overlay.GetElementByTag("")) == 3
    assert overlay.GetListOfElementIDs() == ["Cross: 1", "Cross: 2", "Line: 3"]
    overlay.RemoveGraphicalElement(other)
    assert overlay.GetElementByTag("edge") == []
    overlay.RemoveElementsOfType(vw.VYX_OVERLAY_ALL)
    assert overlay.GetListOfElementIDs() == []


class Diamond(vw.VyxGraphicalElement):
    """An element kind written in Python."""

    def __init__(self, element_properties, centre, radius):
        super().__init__(element_properties)
        self.centre = centre
        self.radius = radius
        self.painted = 0

    def boundingRect(self):
        r = self.radius
        return QRectF(self.centre.x() - r, self.centre.y() - r, 2 * r, 2 * r)

    def DrawElement(self, painter):
        self.painted += 1
        painter.fillRect(self.boundingRect(), QColor(255, 0, 0))


def test_python_element_kind_is_rendered():
    scene = QGraphicsScene(0, 0, 40, 40)
    diamond = Diamond(vw.VyxGraphicalElementProperties(), QPointF(20, 20), 5)
    scene.addItem(diamond)
    image = QImage(40, 40, QImage.Format_ARGB32)
    image.fill(QColor(0, 0, 0))
    painter = QPainter(image)
    scene.render(painter, QRectF(0, 0, 40, 40), QRectF(0, 0, 40, 40))
    painter.end()
    assert diamond.painted >= 1
    assert QColor(image.pixel(20, 20)) == QColor(255, 0, 0)
    assert QColor(image.pixel(2, 2)) == QColor(0, 0, 0)
    scene.removeItem(diamond)
