// The immediate-mode front of the browser build (see GlCompat.h). A
// primitive between glBegin and glEnd is recorded here with every attribute
// at every vertex (position, normal, colour, two texture coordinates), then
// handed to emscripten's OpenGL emulation as one interleaved vertex array,
// which it draws with its fixed-function shaders. What the emulation lacks
// is made up on the way:
//   - OpenGL's current values: a colour, normal or texture coordinate set
//     once applies to every later vertex, inside a primitive and after it;
//   - quads, quad strips and polygons of any size (as triangles, split as
//     Mesa splits them, so that colours and coordinates interpolate alike);
//   - wide and smooth lines, drawn as triangles: a core of full coverage
//     and a soft edge one pixel wide whose alpha falls to 0, the coverage
//     OpenGL's smooth lines put into alpha (laid out by LineRibbons.cpp);
//   - a positional light (w = 1), which the emulation's shader treats as a
//     direction;
//   - hints, GL_LINE_SMOOTH and glReadBuffer, which WebGL rejects.

var DunesGlCompat = {
  // The emulation's setup first: entered through $GLImmediate, its pieces
  // would come out of order.
  $DunesGl__deps: ['$GLImmediateSetup', '$GLImmediate', '$GLEmulation', 'glDrawArrays', 'glEnableClientState', 'glVertexPointer',
                   'glColorPointer', 'glNormalPointer', 'glTexCoordPointer', 'glClientActiveTexture',
                   'glColor4f', 'glEnable', 'glDisable', 'glActiveTexture', 'glDrawElements', 'glDisableClientState',
                   'dunes_glBindBufferARB', 'dunes_lineRibbons', 'dunes_lineRibbonPoints', 'malloc', 'free'],
  $DunesGl: {
    floatsPerVertex: 15, // x y z w, nx ny nz, r g b a, s0 t0, s1 t1
    mode: -1,            // the primitive being recorded, or -1
    vertices: null,      // Float32Array of the primitive being recorded
    count: 0,            // vertices recorded
    colour: [1, 1, 1, 1],
    normal: [0, 0, 1],
    texCoords: [[0, 0], [0, 0]],
    lineWidth: 1,
    lineSmooth: false,
    heap: 0,             // scratch in the program's memory, for the emulation's arrays
    heapBytes: 0,
    shaderPatched: false,

    reserve: function(vertices) {
      var needed = vertices * DunesGl.floatsPerVertex;
      if (DunesGl.vertices && DunesGl.vertices.length >= needed) return;
      var grown = new Float32Array(Math.max(needed, DunesGl.vertices ? DunesGl.vertices.length * 2 : 4096 * DunesGl.floatsPerVertex));
      if (DunesGl.vertices) grown.set(DunesGl.vertices.subarray(0, DunesGl.count * DunesGl.floatsPerVertex));
      DunesGl.vertices = grown;
    },

    vertex: function(x, y, z, w) {
      DunesGl.reserve(DunesGl.count + 1);
      var v = DunesGl.vertices, i = DunesGl.count * DunesGl.floatsPerVertex;
      var n = DunesGl.normal, c = DunesGl.colour, t0 = DunesGl.texCoords[0], t1 = DunesGl.texCoords[1];
      v[i] = x; v[i + 1] = y; v[i + 2] = z; v[i + 3] = w;
      v[i + 4] = n[0]; v[i + 5] = n[1]; v[i + 6] = n[2];
      v[i + 7] = c[0]; v[i + 8] = c[1]; v[i + 9] = c[2]; v[i + 10] = c[3];
      v[i + 11] = t0[0]; v[i + 12] = t0[1]; v[i + 13] = t1[0]; v[i + 14] = t1[1];
      DunesGl.count++;
    },

    reserveHeap: function(bytes) {
      if (bytes <= DunesGl.heapBytes) return;
      if (DunesGl.heap) _free(DunesGl.heap);
      DunesGl.heapBytes = Math.max(bytes, 2 * DunesGl.heapBytes, 1 << 20);
      DunesGl.heap = _malloc(DunesGl.heapBytes);
    },

    // Runs draw with the client arrays all off, then gives the program its
    // own array state back.
    withOwnArrays: function(draw) {
      var saved = {
        enabled: GLImmediate.enabledClientAttributes,
        attributes: GLImmediate.clientAttributes,
        total: GLImmediate.totalEnabledClientAttributes,
        activeTexture: GLImmediate.clientActiveTexture
      };
      GLImmediate.enabledClientAttributes = [];
      GLImmediate.clientAttributes = [];
      for (var i = 0; i < saved.attributes.length; i++) GLImmediate.clientAttributes.push({});
      GLImmediate.totalEnabledClientAttributes = 0;
      GLImmediate.modifiedClientAttributes = true;
      draw();
      GLImmediate.enabledClientAttributes = saved.enabled;
      GLImmediate.clientAttributes = saved.attributes;
      GLImmediate.totalEnabledClientAttributes = saved.total;
      GLImmediate.clientActiveTexture = saved.activeTexture;
      GLImmediate.currentRenderer = null;
      GLImmediate.modifiedClientAttributes = true;
    },

    // The vertices (floatsPerVertex each) drawn as mode through the
    // emulation's client arrays; the program's own array state is kept.
    draw: function(mode, data, count) {
      if (count == 0) return;
      DunesGl.reserveHeap(count * DunesGl.floatsPerVertex * 4);
      HEAPF32.set(data.subarray(0, count * DunesGl.floatsPerVertex), DunesGl.heap >> 2);
      DunesGl.withOwnArrays(function() {
        var stride = DunesGl.floatsPerVertex * 4, base = DunesGl.heap;
        _glEnableClientState(0x8074); // GL_VERTEX_ARRAY
        _glVertexPointer(4, 0x1406, stride, base);
        _glEnableClientState(0x8075); // GL_NORMAL_ARRAY
        _glNormalPointer(0x1406, stride, base + 16);
        _glEnableClientState(0x8076); // GL_COLOR_ARRAY
        _glColorPointer(4, 0x1406, stride, base + 28);
        for (var unit = 0; unit < 2; unit++) {
          _glClientActiveTexture(0x84C0 + unit);
          _glEnableClientState(0x8078); // GL_TEXTURE_COORD_ARRAY
          _glTexCoordPointer(2, 0x1406, stride, base + 44 + 8 * unit);
        }
        _glDrawArrays(mode, 0, count);
      });
    },

    // Quads, quad strips, polygons and wide or smooth lines, which the
    // emulation cannot draw (quads beyond 16384 or through indices) or draws
    // as WebGL does (lines one pixel wide and hard).
    needsOwnDrawing: function(mode) {
      if (mode == 0x0001) return DunesGl.lineSmooth || DunesGl.lineWidth != 1;
      return mode >= 0x0007 && mode <= 0x0009;
    },

    // One primitive of glBegin's, in the vertex layout of this front.
    drawPrimitive: function(mode, data, count) {
      if (count == 0) return;
      switch (mode) {
      case 0x0001: // GL_LINES
        if (DunesGl.lineSmooth || DunesGl.lineWidth != 1) DunesGl.drawLines(data, count);
        else DunesGl.draw(mode, data, count);
        break;
      case 0x0007: // GL_QUADS
        var triangles = DunesGl.quadsAsTriangles(data, count);
        DunesGl.draw(0x0004, triangles, triangles.length / DunesGl.floatsPerVertex);
        break;
      case 0x0008: // GL_QUAD_STRIP: the same vertices make a triangle strip
        DunesGl.draw(0x0005, data, count);
        break;
      case 0x0009: // GL_POLYGON: convex, so a fan
        DunesGl.draw(0x0006, data, count);
        break;
      default:
        DunesGl.draw(mode, data, count);
      }
    },

    // The vertices index(0) .. index(count - 1) of the enabled client
    // arrays, in the vertex layout of this front; an attribute without an
    // array takes its current value.
    gather: function(index, count) {
      var f = DunesGl.floatsPerVertex;
      var out = new Float32Array(count * f);
      var enabled = GLImmediate.enabledClientAttributes, arrays = GLImmediate.clientAttributes;
      // [attribute, first float in the layout, floats, current value]
      var fields = [[GLImmediate.VERTEX, 0, 4, [0, 0, 0, 1]], [GLImmediate.NORMAL, 4, 3, DunesGl.normal],
                    [GLImmediate.COLOR, 7, 4, DunesGl.colour], [GLImmediate.TEXTURE0, 11, 2, DunesGl.texCoords[0]],
                    [GLImmediate.TEXTURE0 + 1, 13, 2, DunesGl.texCoords[1]]];
      for (var n = 0; n < fields.length; n++) {
        var attribute = fields[n][0], at = fields[n][1], floats = fields[n][2], current = fields[n][3];
        var array = enabled[attribute] ? arrays[attribute] : null;
        if (!array) {
          for (var k = 0; k < count; k++) out.set(current.slice(0, floats), k * f + at);
          continue;
        }
        var bytes = array.type == 0x1406 ? 4 : 1; // GL_FLOAT, else GL_UNSIGNED_BYTE colours
        var stride = array.stride || array.size * bytes;
        for (var k = 0; k < count; k++) {
          var base = array.pointer + index(k) * stride, o = k * f + at;
          for (var c = 0; c < floats; c++) {
            var value;
            if (c >= array.size) value = current[c];
            else if (bytes == 4) value = HEAPF32[(base >> 2) + c];
            else value = HEAPU8[base + c] / 255;
            out[o + c] = value;
          }
          // A vertex of two or three coordinates has w = 1 (z = 0).
          if (attribute == GLImmediate.VERTEX && array.size < 4) {
            if (array.size < 3) out[o + 2] = 0;
            out[o + 3] = 1;
          }
        }
      }
      return out;
    },

    // Quads (0 1 2 3) as the triangles (0 1 3) and (1 2 3).
    quadsAsTriangles: function(data, count) {
      var f = DunesGl.floatsPerVertex, quads = Math.floor(count / 4);
      var out = new Float32Array(quads * 6 * f), o = 0;
      var order = [0, 1, 3, 1, 2, 3];
      for (var q = 0; q < quads; q++) {
        for (var k = 0; k < 6; k++) {
          var from = (q * 4 + order[k]) * f;
          out.set(data.subarray(from, from + f), o);
          o += f;
        }
      }
      return out;
    },

    // Wide or smooth lines: their ribbons are laid out by the program
    // (LineRibbons.cpp) in eye space, and drawn from the page's own vertex
    // buffer through a buffer of indices made once for each kind of ribbon,
    // with the identity model-view meanwhile.
    ribbonBuffer: 0,     // the points, grown to the largest batch
    ribbonBytes: 0,
    ribbonIndices: {},   // by points a segment: the element buffer's name
    ribbonSegments: 4096, // a batch's most, so that 16-bit indices reach every point

    newBuffer: function() {
      var id = GL.getNewId(GL.buffers), buffer = GLctx.createBuffer();
      buffer.name = id;
      GL.buffers[id] = buffer;
      return id;
    },

    // The triangles of a ribbon of along x across points, for ribbonSegments
    // ribbons one after the other.
    ribbonIndexBuffer: function(along, across) {
      var points = along * across;
      if (DunesGl.ribbonIndices[points]) return DunesGl.ribbonIndices[points];
      var perSegment = (along - 1) * (across - 1) * 6;
      var indices = new Uint16Array(DunesGl.ribbonSegments * perSegment), o = 0;
      for (var s = 0; s < DunesGl.ribbonSegments; s++) {
        var base = s * points;
        for (var p = 0; p + 1 < along; p++) {
          for (var b = 0; b + 1 < across; b++) {
            var p0lo = base + p * across + b, p1lo = p0lo + across;
            indices[o++] = p0lo; indices[o++] = p1lo; indices[o++] = p1lo + 1;
            indices[o++] = p0lo; indices[o++] = p1lo + 1; indices[o++] = p0lo + 1;
          }
        }
      }
      var id = DunesGl.newBuffer();
      _dunes_glBindBufferARB(0x8893, id); // GL_ELEMENT_ARRAY_BUFFER
      GLctx.bufferData(0x8893, indices, 0x88E4); // GL_STATIC_DRAW
      _dunes_glBindBufferARB(0x8893, 0);
      DunesGl.ribbonIndices[points] = id;
      return id;
    },

    drawLines: function(data, count) {
      var floats = count * DunesGl.floatsPerVertex;
      DunesGl.reserveHeap(floats * 4);
      HEAPF32.set(data.subarray(0, floats), DunesGl.heap >> 2);
      var smooth = DunesGl.lineSmooth;
      var segments = _dunes_lineRibbons(DunesGl.heap, count, DunesGl.lineWidth, smooth ? 1 : 0);
      if (segments == 0) return;
      var along = smooth ? 4 : 2, across = smooth ? 4 : 2, points = along * across;
      var stride = 20, bytes = segments * points * stride; // x y z w floats, r g b a bytes
      var indices = DunesGl.ribbonIndexBuffer(along, across);
      if (!DunesGl.ribbonBuffer) DunesGl.ribbonBuffer = DunesGl.newBuffer();
      _dunes_glBindBufferARB(0x8892, DunesGl.ribbonBuffer); // GL_ARRAY_BUFFER
      if (bytes > DunesGl.ribbonBytes) {
        DunesGl.ribbonBytes = bytes;
        GLctx.bufferData(0x8892, bytes, 0x88E0); // GL_STREAM_DRAW
      }
      var from = _dunes_lineRibbonPoints();
      GLctx.bufferSubData(0x8892, 0, HEAPU8.subarray(from, from + bytes));
      _dunes_glBindBufferARB(0x8893, indices);

      var saved = GLImmediate.matrix[0];
      GLImmediate.matrix[0] = GLImmediate.matrixLib.mat4.identity(GLImmediate.matrixLib.mat4.create());
      GLImmediate.matrixVersion[0] = (GLImmediate.matrixVersion[0] + 1) | 0;
      GLImmediate.matricesModified = true;
      DunesGl.withOwnArrays(function() {
        var perSegment = (along - 1) * (across - 1) * 6;
        for (var first = 0; first < segments; first += DunesGl.ribbonSegments) {
          var at = first * points * stride;
          _glEnableClientState(0x8074); // GL_VERTEX_ARRAY
          _glVertexPointer(4, 0x1406, stride, at);
          _glEnableClientState(0x8076); // GL_COLOR_ARRAY
          _glColorPointer(4, 0x1401, stride, at + 16); // GL_UNSIGNED_BYTE
          var batch = Math.min(segments - first, DunesGl.ribbonSegments);
          _glDrawElements(0x0004, batch * perSegment, 0x1403, 0);
          _glDisableClientState(0x8074);
          _glDisableClientState(0x8076);
        }
      });
      GLImmediate.matrix[0] = saved;
      GLImmediate.matrixVersion[0] = (GLImmediate.matrixVersion[0] + 1) | 0;
      GLImmediate.matricesModified = true;
      _dunes_glBindBufferARB(0x8892, 0);
      _dunes_glBindBufferARB(0x8893, 0);
    },

    // Two differences of the emulation's lighting from OpenGL's. It takes
    // every light as a direction; OpenGL lights from the light's position
    // when its w is not 0. It makes every normal unit length; OpenGL leaves
    // them as the model-view matrix makes them unless GL_NORMALIZE is on
    // (the show scales its lit bodies and never turns it on).
    patchShaderSource: function(source) {
      return source.replace(/normalize\((u_lightPosition\d+)\)\.xyz/g, function(match, light) {
        return '(' + light + '.w == 0.0 ? normalize(' + light + '.xyz) : normalize(' + light +
               '.xyz / ' + light + '.w - ecPosition.xyz / ecPosition.w))';
      }).replace('vec3 ecNormal = normalize(u_normalMatrix * a_normal);', 'vec3 ecNormal = u_normalMatrix * a_normal;');
    },

    install: function() {
      if (DunesGl.shaderPatched || !GLctx) return;
      var shaderSource = GLctx.shaderSource;
      GLctx.shaderSource = function(shader, source) {
        shaderSource.call(GLctx, shader, DunesGl.patchShaderSource(source));
      };
      DunesGl.shaderPatched = true;
    }
  },

  // Asked before the context is made (WebDisplay.cpp): EGL's own request
  // lets the canvas drop its pixels after every frame.
  dunes_keepDrawingBuffer__deps: ['$EGL'],
  dunes_keepDrawingBuffer: function() { EGL.contextAttributes.preserveDrawingBuffer = true; },

  dunes_glInstallCompat__deps: ['$DunesGl'],
  dunes_glInstallCompat: function() { DunesGl.install(); },

  dunes_glBegin__deps: ['$DunesGl'],
  dunes_glBegin: function(mode) {
    DunesGl.mode = mode;
    DunesGl.count = 0;
  },

  dunes_glEnd__deps: ['$DunesGl'],
  dunes_glEnd: function() {
    var mode = DunesGl.mode, count = DunesGl.count;
    DunesGl.mode = -1;
    DunesGl.count = 0;
    DunesGl.drawPrimitive(mode, DunesGl.vertices, count);
    // The colour last given stays current, as in OpenGL.
    var c = DunesGl.colour;
    _glColor4f(c[0], c[1], c[2], c[3]);
  },

  // Vertex arrays: what the emulation draws well goes straight to it; quads,
  // quad strips, polygons and wide or smooth lines are gathered from the
  // enabled arrays and drawn as a primitive of glBegin's.
  dunes_glDrawArrays__deps: ['$DunesGl', 'glDrawArrays'],
  dunes_glDrawArrays: function(mode, first, count) {
    if (!DunesGl.needsOwnDrawing(mode)) {
      _glDrawArrays(mode, first, count);
      return;
    }
    DunesGl.drawPrimitive(mode, DunesGl.gather(function(k) { return first + k; }, count), count);
  },

  dunes_glDrawElements__deps: ['$DunesGl', 'glDrawElements'],
  dunes_glDrawElements: function(mode, count, type, indices) {
    if (!DunesGl.needsOwnDrawing(mode)) {
      _glDrawElements(mode, count, type, indices);
      return;
    }
    var index;
    if (type == 0x1403) index = function(k) { return HEAPU16[(indices >> 1) + k]; };      // GL_UNSIGNED_SHORT
    else if (type == 0x1405) index = function(k) { return HEAPU32[(indices >> 2) + k]; }; // GL_UNSIGNED_INT
    else index = function(k) { return HEAPU8[indices + k]; };                             // GL_UNSIGNED_BYTE
    DunesGl.drawPrimitive(mode, DunesGl.gather(index, count), count);
  },

  dunes_glVertex2f__deps: ['$DunesGl'],
  dunes_glVertex2f: function(x, y) { DunesGl.vertex(x, y, 0, 1); },
  dunes_glVertex2i__deps: ['$DunesGl'],
  dunes_glVertex2i: function(x, y) { DunesGl.vertex(x, y, 0, 1); },
  dunes_glVertex3f__deps: ['$DunesGl'],
  dunes_glVertex3f: function(x, y, z) { DunesGl.vertex(x, y, z, 1); },
  dunes_glVertex3fv__deps: ['$DunesGl'],
  dunes_glVertex3fv: function(p) { DunesGl.vertex(HEAPF32[p >> 2], HEAPF32[(p >> 2) + 1], HEAPF32[(p >> 2) + 2], 1); },

  dunes_glColor4f__deps: ['$DunesGl'],
  dunes_glColor4f: function(r, g, b, a) {
    var c = DunesGl.colour;
    c[0] = r; c[1] = g; c[2] = b; c[3] = a;
    if (DunesGl.mode < 0) _glColor4f(r, g, b, a);
  },
  dunes_glColor3f__deps: ['dunes_glColor4f'],
  dunes_glColor3f: function(r, g, b) { _dunes_glColor4f(r, g, b, 1); },

  dunes_glNormal3f__deps: ['$DunesGl'],
  dunes_glNormal3f: function(x, y, z) {
    var n = DunesGl.normal;
    n[0] = x; n[1] = y; n[2] = z;
  },
  dunes_glNormal3fv__deps: ['dunes_glNormal3f'],
  dunes_glNormal3fv: function(p) { _dunes_glNormal3f(HEAPF32[p >> 2], HEAPF32[(p >> 2) + 1], HEAPF32[(p >> 2) + 2]); },

  dunes_glTexCoord2f__deps: ['$DunesGl'],
  dunes_glTexCoord2f: function(s, t) {
    var c = DunesGl.texCoords[0];
    c[0] = s; c[1] = t;
  },
  dunes_glTexCoord2fv__deps: ['dunes_glTexCoord2f'],
  dunes_glTexCoord2fv: function(p) { _dunes_glTexCoord2f(HEAPF32[p >> 2], HEAPF32[(p >> 2) + 1]); },

  dunes_glMultiTexCoord2fARB__deps: ['$DunesGl'],
  dunes_glMultiTexCoord2fARB: function(texture, s, t) {
    var c = DunesGl.texCoords[(texture - 0x84C0) & 1];
    c[0] = s; c[1] = t;
  },

  dunes_glActiveTextureARB__deps: ['$DunesGl', 'glActiveTexture'],
  dunes_glActiveTextureARB: function(texture) { _glActiveTexture(texture); },

  dunes_glClientActiveTextureARB__deps: ['$DunesGl', 'glClientActiveTexture'],
  dunes_glClientActiveTextureARB: function(texture) { _glClientActiveTexture(texture); },

  // The emulation remembers the buffer its last draw uploaded into and the
  // attribute pointers it set, and skips both when the next draw looks
  // alike; after a draw from a buffer of the program's own it would then
  // upload nothing, or draw from the wrong buffer. A change of binding
  // starts it afresh.
  dunes_glBindBufferARB__deps: ['$GLImmediate', 'glBindBuffer'],
  dunes_glBindBufferARB: function(target, buffer) {
    _glBindBuffer(target, buffer);
    if (GLImmediate.lastRenderer) GLImmediate.lastRenderer.cleanup();
    GLImmediate.lastArrayBuffer = null;
  },

  dunes_glLineWidth__deps: ['$DunesGl'],
  dunes_glLineWidth: function(width) { DunesGl.lineWidth = width; },

  // WebGL knows one hint (mipmap generation); the others only ask for
  // quality, which the page's drawing has anyway.
  dunes_glHint: function(target, mode) {},

  dunes_glEnable__deps: ['$DunesGl', 'glEnable'],
  dunes_glEnable: function(cap) {
    if (cap == 0x0B20) DunesGl.lineSmooth = true; // GL_LINE_SMOOTH
    else _glEnable(cap);
  },
  dunes_glDisable__deps: ['$DunesGl', 'glDisable'],
  dunes_glDisable: function(cap) {
    if (cap == 0x0B20) DunesGl.lineSmooth = false;
    else _glDisable(cap);
  },

  // The canvas has one buffer to read, whichever is named.
  dunes_glReadBuffer: function(mode) {}
};

mergeInto(LibraryManager.library, DunesGlCompat);
