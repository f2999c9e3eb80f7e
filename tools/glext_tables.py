#!/usr/bin/env python3
"""Writes the extension registry's generated tables.

    python3 tools/glext_tables.py [/usr/include/GL/glext.h] [glext/]

Reads the entry-point names of the core versions and catalogued extensions
from the system's glext.h (the prototypes between `#ifndef GL_name` and
`#endif /* GL_name */`), checks against the gl.h beside it which pointer types
the compiler will actually see, and writes three files into glext/:

  Catalogue.h           the OpenGL and WGL extension names in checking order
  EntryPoints.h         one typed pointer per entry point (PFN<NAME>PROC)
  EntryPointTables.cpp  the groups initialize() walks: condition and names

The catalogue, the WGL entry points (no wglext.h on Linux) and the few groups
glext.h cannot express on its own are listed below.
"""

import os
import re
import sys

GL_CATALOGUE = """
GL_ARB_depth_texture GL_ARB_fragment_program GL_ARB_imaging GL_ARB_matrix_palette
GL_ARB_multisample GL_ARB_multitexture GL_ARB_point_parameters GL_ARB_shadow
GL_ARB_shadow_ambient GL_ARB_texture_border_clamp GL_ARB_texture_compression
GL_ARB_texture_cube_map GL_ARB_texture_env_add GL_ARB_texture_env_combine
GL_ARB_texture_env_crossbar GL_ARB_texture_env_dot3 GL_ARB_texture_mirrored_repeat
GL_ARB_transpose_matrix GL_ARB_vertex_blend GL_ARB_vertex_buffer_object
GL_ARB_vertex_program GL_ARB_window_pos GL_EXT_abgr GL_EXT_bgra GL_EXT_blend_color
GL_EXT_blend_func_separate GL_EXT_blend_minmax GL_EXT_blend_subtract
GL_EXT_compiled_vertex_array GL_EXT_cull_vertex GL_EXT_depth_bounds_test
GL_EXT_draw_range_elements GL_EXT_fog_coord GL_EXT_multi_draw_arrays
GL_EXT_point_parameters GL_EXT_secondary_color GL_EXT_separate_specular_color
GL_EXT_shadow_funcs GL_EXT_stencil_two_side GL_EXT_stencil_wrap
GL_EXT_texture_compression_s3tc GL_EXT_texture_env_combine
GL_EXT_texture_filter_anisotropic GL_EXT_texture_lod_bias GL_EXT_texture_rectangle
GL_EXT_vertex_shader GL_EXT_vertex_weighting GL_ATI_draw_buffers GL_ATI_element_array
GL_ATI_envmap_bumpmap GL_ATI_fragment_shader GL_ATI_map_object_buffer
GL_ATI_pn_triangles GL_ATI_point_cull_mode GL_ATI_separate_stencil
GL_ATI_text_fragment_shader GL_ATI_texture_env_combine3 GL_ATI_texture_float
GL_ATI_texture_mirror_once GL_ATI_vertex_array_object
GL_ATI_vertex_attrib_array_object GL_ATI_vertex_streams GL_ATIX_point_sprites
GL_ATIX_texture_env_route GL_HP_occlusion_test GL_NV_blend_square
GL_NV_copy_depth_to_color GL_NV_depth_clamp GL_NV_element_array GL_NV_evaluators
GL_NV_fence GL_NV_float_buffer GL_NV_fog_distance GL_NV_fragment_program
GL_NV_half_float GL_NV_light_max_exponent GL_NV_occlusion_query
GL_NV_packed_depth_stencil GL_NV_pixel_data_range GL_NV_point_sprite
GL_NV_primitive_restart GL_NV_register_combiners GL_NV_register_combiners2
GL_NV_texgen_reflection GL_NV_texture_env_combine4 GL_NV_texture_expand_normal
GL_NV_texture_rectangle GL_NV_texture_shader GL_NV_texture_shader2
GL_NV_texture_shader3 GL_NV_vertex_array_range GL_NV_vertex_array_range2
GL_NV_vertex_program GL_NV_vertex_program1_1 GL_NV_vertex_program2
GL_SGIS_generate_mipmap GL_SGIS_texture_lod GL_SGIX_depth_texture GL_SGIX_shadow
""".split()

WGL_CATALOGUE = """
WGL_ARB_buffer_region WGL_ARB_make_current_read WGL_ARB_multisample WGL_ARB_pbuffer
WGL_ARB_pixel_format WGL_ARB_render_texture WGL_ATI_pixel_format_float
WGL_EXT_swap_control WGL_NV_render_depth_texture WGL_NV_render_texture_rectangle
""".split()

# Published WGL entry points, fetched in this order of extensions.
WGL_ENTRY_POINTS = {
    "WGL_ARB_make_current_read": ["wglMakeContextCurrentARB", "wglGetCurrentReadDCARB"],
    "WGL_EXT_swap_control": ["wglSwapIntervalEXT", "wglGetSwapIntervalEXT"],
    "WGL_ARB_render_texture": ["wglBindTexImageARB", "wglReleaseTexImageARB",
                               "wglSetPbufferAttribARB"],
    "WGL_ARB_pixel_format": ["wglGetPixelFormatAttribivARB", "wglGetPixelFormatAttribfvARB",
                             "wglChoosePixelFormatARB"],
    "WGL_ARB_pbuffer": ["wglCreatePbufferARB", "wglGetPbufferDCARB", "wglReleasePbufferDCARB",
                        "wglDestroyPbufferARB", "wglQueryPbufferARB"],
    "WGL_ARB_buffer_region": ["wglCreateBufferRegionARB", "wglDeleteBufferRegionARB",
                              "wglSaveBufferRegionARB", "wglRestoreBufferRegionARB"],
}

VERSIONS = [("GL_VERSION_1_2", "whenVersion1_2"),
            ("GL_VERSION_1_3", "whenVersion1_3"),
            ("GL_VERSION_1_4", "whenVersion1_4")]

# Entry points glext.h files under one block although another catalogued
# feature publishes them too: they move to a group of their own that is
# fetched when either feature is offered.
SHARED = [
    # ARB_vertex_program publishes the program-object calls as well; glext.h
    # lists them only under ARB_fragment_program.
    ("GL_ARB_fragment_program", "arbProgram", "whenAnyArbProgram",
     "GL_ARB_vertex_program or GL_ARB_fragment_program",
     lambda name: True),
    # The imaging subset publishes glBlendColor and glBlendEquation; glext.h
    # lists them only under core 1.4.
    ("GL_VERSION_1_4", "blendColorAndEquation", "whenBlendColorOrEquation", "GL_VERSION_1_4 or GL_ARB_imaging",
     lambda name: name in ("glBlendColor", "glBlendEquation")),
]

# GL_NV_half_float's entry points in groups by the feature each one extends.
HALF_FLOAT = [
    ("basic", "whenOffered<GLExtension::NV_half_float>", "GL_NV_half_float",
     re.compile(r"gl(Vertex[234]|Normal|Color|TexCoord)"), 20),
    ("multiTexCoord", "whenHalfFloatMultiTexCoord",
     "GL_NV_half_float with GL_VERSION_1_3 or GL_ARB_multitexture",
     re.compile(r"glMultiTexCoord"), 8),
    ("fogCoord", "whenHalfFloatWith<GLExtension::EXT_fog_coord>",
     "GL_NV_half_float with GL_EXT_fog_coord", re.compile(r"glFogCoord"), 2),
    ("secondaryColor", "whenHalfFloatWith<GLExtension::EXT_secondary_color>",
     "GL_NV_half_float with GL_EXT_secondary_color", re.compile(r"glSecondaryColor"), 2),
    ("vertexWeight", "whenHalfFloatWith<GLExtension::EXT_vertex_weighting>",
     "GL_NV_half_float with GL_EXT_vertex_weighting", re.compile(r"glVertexWeight"), 2),
    ("vertexAttrib", "whenHalfFloatWith<GLExtension::NV_vertex_program>",
     "GL_NV_half_float with GL_NV_vertex_program", re.compile(r"glVertexAttrib"), 12),
]


def read_blocks(glext_text):
    blocks = {}
    pattern = re.compile(r"^#ifndef (GL_\w+)\n#define \1 1\n(.*?)^#endif /\* \1 \*/",
                         re.M | re.S)
    for match in pattern.finditer(glext_text):
        blocks[match.group(1)] = re.findall(r"^GLAPI .*?APIENTRY (\w+) \(",
                                            match.group(2), re.M)
    return blocks


def identifier(feature):
    """GL_ARB_multitexture -> arbMultitexture, GL_VERSION_1_2 -> version1_2."""
    body = re.sub(r"^(GL|WGL)_", "", feature)
    if body.startswith("VERSION_"):
        return "version" + body[len("VERSION_"):]
    vendor, *words = body.split("_")
    name = vendor.lower() + "".join(w[:1].upper() + w[1:] for w in words)
    return ("wgl" + name[:1].upper() + name[1:]) if feature.startswith("WGL_") else name


def build_groups(blocks):
    """Returns [(label, condition, description, [names])] in fetching order."""
    groups = []
    for feature, condition in VERSIONS:
        groups.append((identifier(feature), condition, feature, list(blocks[feature])))
    for feature in GL_CATALOGUE:
        names = blocks.get(feature, [])
        if not names:
            continue
        enum = feature[len("GL_"):]
        if feature == "GL_NV_half_float":
            remaining = list(names)
            for label, condition, description, pattern, count in HALF_FLOAT:
                part = [n for n in remaining if pattern.match(n)]
                assert len(part) == count, (label, part)
                remaining = [n for n in remaining if n not in part]
                groups.append(("nvHalfFloat" + label[:1].upper() + label[1:], condition,
                               description, part))
            assert not remaining, remaining
            continue
        groups.append((identifier(feature), f"whenOffered<GLExtension::{enum}>", feature,
                       names))
    for owner, shared_label, condition, description, select in SHARED:
        index = next(i for i, g in enumerate(groups) if g[2] == owner)
        label, owner_condition, owner_description, names = groups[index]
        shared = [n for n in names if select(n)]
        kept = [n for n in names if not select(n)]
        assert shared, owner
        replacement = [(shared_label, condition, description, shared)]
        if kept:
            replacement.insert(0, (label, owner_condition, owner_description, kept))
        groups[index:index + 1] = replacement
    return groups


def wgl_groups():
    order = [w for w in WGL_CATALOGUE if w in WGL_ENTRY_POINTS]
    return [(identifier(w), f"whenOffered<WGLExtension::{w[len('WGL_'):]}>", w,
             WGL_ENTRY_POINTS[w]) for w in order]


def pfn(name):
    return "PFN" + name.upper() + "PROC"


def header_note(glext_path, version):
    return ("// Generated by tools/glext_tables.py from " + glext_path +
            f" (GL_GLEXT_VERSION {version})\n"
            "// and the script's own catalogue; edit the script, not this file:\n"
            "//   python3 tools/glext_tables.py /usr/include/GL/glext.h glext/\n")


def write_catalogue(note):
    lines = ["#pragma once", note.rstrip("\n"),
             "// The extension names the registry checks, in checking order.", "",
             "#include <array>", "#include <cstddef>", "", "namespace glext {", ""]
    for kind, names, prefix in (("GLExtension", GL_CATALOGUE, "GL_"),
                                ("WGLExtension", WGL_CATALOGUE, "WGL_")):
        lines.append(f"enum class {kind} : std::size_t {{")
        lines += [f"    {n[len(prefix):]}," for n in names]
        lines += ["    count", "};", ""]
        array = prefix[:-1].lower() + "ExtensionNames"
        lines.append(f"inline constexpr std::array<const char*, {len(names)}> {array} = {{")
        lines += [f'    "{n}",' for n in names]
        lines += ["};",
                  f"static_assert({array}.size() == static_cast<std::size_t>({kind}::count));",
                  ""]
    lines += ["} // namespace glext", ""]
    return "\n".join(lines)


def hidden_typedefs(gl_text, glext_text, groups):
    """glext.h typedef lines the compiler never sees: gl.h defines the guard
    macros of some blocks (GL_VERSION_1_3, ...) but types only part of them."""
    hidden_blocks = set(re.findall(r"^#define (GL_\w+)\s+1\s*$", gl_text, re.M))
    visible = set(re.findall(r"\b(PFN\w+PROC)\)", gl_text))
    for match in re.finditer(r"^#ifndef (GL_\w+)\n#define \1 1\n(.*?)^#endif /\* \1 \*/",
                             glext_text, re.M | re.S):
        if match.group(1) not in hidden_blocks:
            visible.update(re.findall(r"\b(PFN\w+PROC)\)", match.group(2)))
    lines = []
    for _, _, _, names in groups:
        for name in names:
            if pfn(name) in visible:
                continue
            typedef = re.search(r"^typedef .*\(APIENTRYP " + pfn(name) + r"\).*$",
                                glext_text, re.M)
            assert typedef, name
            lines.append(typedef.group(0))
    return lines


def write_entry_points(note, groups, wgl, extra_typedefs):
    lines = ["#pragma once", note.rstrip("\n"),
             "// One pointer per entry point, null until fetched, grouped by the feature",
             "// that publishes it.", "",
             "#include <GL/gl.h>", "#include <GL/glext.h>", ""]
    if extra_typedefs:
        lines += ["// gl.h claims these blocks of glext.h but declares no pointer types for",
                  "// the following; the lines are glext.h's own."]
        lines += extra_typedefs + [""]
    lines += ["namespace glext {", "", "struct GLEntryPoints {"]
    for index, (label, _, description, names) in enumerate(groups):
        if index:
            lines.append("")
        lines.append(f"    // {description}")
        lines += [f"    {pfn(n)} {n} = nullptr;" for n in names]
    lines += ["};", "",
              "// WGL entry points have no types outside Windows: plain addresses.",
              "struct WGLEntryPoints {"]
    for index, (_, _, description, names) in enumerate(wgl):
        if index:
            lines.append("")
        lines.append(f"    // {description}")
        lines += [f"    void* {n} = nullptr;" for n in names]
    lines += ["};", "", "} // namespace glext", ""]
    return "\n".join(lines)


def write_tables(note, groups, wgl):
    lines = [note.rstrip("\n"),
             "// The entry-point groups initialize() walks, in fetching order.", "",
             '#include "glext/EntryPointTables.h"', "", "#include <array>", "",
             "namespace glext {", "", "namespace {", ""]
    for label, _, description, names in groups + wgl:
        lines.append(f"// {description}")
        lines.append(f"constexpr std::array<EntryPoint, {len(names)}> {label} = {{{{")
        lines += [f'    {{"{n}", &storeAddress<&ExtensionRegistry::{n}>}},' for n in names]
        lines += ["}};", ""]
    lines += ["// Counts the published lists give.",
              "static_assert(arbMultitexture.size() == 34);"]
    for label, _, _, _, count in HALF_FLOAT:
        name = "nvHalfFloat" + label[:1].upper() + label[1:]
        lines.append(f"static_assert({name}.size() == {count});")
    lines += ["", "} // namespace", ""]
    for kind, table in (("gl", groups), ("wgl", wgl)):
        lines.append(f"constexpr std::array<EntryPointGroup, {len(table)}> {kind}Groups = {{{{")
        lines += [f"    {{{condition}, {label}}}, // {description}"
                  for label, condition, description, _ in table]
        lines += ["}};", ""]
    lines += ["const std::span<const EntryPointGroup> glEntryPointGroups = glGroups;",
              "const std::span<const EntryPointGroup> wglEntryPointGroups = wglGroups;", "",
              "} // namespace glext", ""]
    return "\n".join(lines)


def main():
    glext_path = sys.argv[1] if len(sys.argv) > 1 else "/usr/include/GL/glext.h"
    out_dir = sys.argv[2] if len(sys.argv) > 2 else "glext"
    with open(glext_path, encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(os.path.dirname(glext_path), "gl.h"), encoding="utf-8") as f:
        gl_text = f.read()
    version = re.search(r"#define GL_GLEXT_VERSION (\d+)", text).group(1)
    blocks = read_blocks(text)
    groups = build_groups(blocks)
    wgl = wgl_groups()
    names = [n for g in groups for n in g[3]] + [n for g in wgl for n in g[3]]
    assert len(names) == len(set(names)), "an entry point sits in two groups"
    assert len(GL_CATALOGUE) == 99 and len(WGL_CATALOGUE) == 10
    note = header_note(glext_path, version)
    outputs = {
        "Catalogue.h": write_catalogue(note),
        "EntryPoints.h": write_entry_points(note, groups, wgl,
                                            hidden_typedefs(gl_text, text, groups)),
        "EntryPointTables.cpp": write_tables(note, groups, wgl),
    }
    for file_name, content in outputs.items():
        with open(os.path.join(out_dir, file_name), "w", encoding="utf-8") as f:
            f.write(content)
    print(f"{len(names)} entry points in {len(groups) + len(wgl)} groups")


if __name__ == "__main__":
    main()
