uniform highp mat4 view;
uniform highp mat4 object;
attribute highp vec2 position;
attribute mediump vec2 textureCoords;
varying mediump vec2 v_texCoord;

void main() {
  v_texCoord = textureCoords;
  gl_Position = view * object * vec4(position, 0.0, 1.0);
}
