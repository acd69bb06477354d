(define (problem c2) (:domain cmp) (:init (= (x) 0)) (:goal (and (q) (imply (q) (>= (x) 2)))))
