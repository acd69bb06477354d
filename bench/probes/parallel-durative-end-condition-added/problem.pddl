(define (problem dadd1) (:domain dadd)
  (:init (free))
  (:goal (and (done1) (done2))))
